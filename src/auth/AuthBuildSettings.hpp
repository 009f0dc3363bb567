// The build's own sign-in settings (CMake cache values, empty by default),
// and the test-mode build's hook that points them at a loopback server.
#pragma once
#include "auth/AuthServices.hpp"

namespace zarn::auth {

AuthConfig build_auth_config();

// Only in the test-mode build (the one WebKitWebDriver drives, never a
// release): when ZARN_TEST_AUTH_CONFIG names a JSON file, its "host",
// "client_id", "ca_file" and "keyring_service" replace the build's values.
// Elsewhere it does nothing.
void apply_test_endpoints(AuthServices& services);

}  // namespace zarn::auth
