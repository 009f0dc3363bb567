// The sign-in host and client id come from build settings that never enter
// the repository; development and CI builds leave them empty and so cannot
// sign in at all.
#include "auth/AuthBuildSettings.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "framework/core/Json.hpp"
#include "framework/core/Log.hpp"

#ifndef ZARN_AUTH_HOST
#define ZARN_AUTH_HOST ""
#endif
#ifndef ZARN_AUTH_CLIENT_ID
#define ZARN_AUTH_CLIENT_ID ""
#endif

namespace zarn::auth {

AuthConfig build_auth_config() {
  AuthConfig config;
  config.host = ZARN_AUTH_HOST;
  config.client_id = ZARN_AUTH_CLIENT_ID;
  return config;
}

#ifdef ZARN_AUTH_TEST_ENDPOINTS
void apply_test_endpoints(AuthServices& services) {
  const char* file = std::getenv("ZARN_TEST_AUTH_CONFIG");
  if (!file || !*file) return;
  std::ifstream in(file);
  json settings = json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), nullptr, false);
  if (!settings.is_object()) {
    log::warn("zarnholt::auth", "test sign-in settings unreadable, keeping the build's");
    return;
  }
  auto take = [&](const char* name, std::string& slot) {
    if (auto it = settings.find(name); it != settings.end() && it->is_string()) slot = it->get<std::string>();
  };
  take("host", services.config.host);
  take("client_id", services.config.client_id);
  take("ca_file", services.config.ca_file);
  take("keyring_service", services.keyring.service);
}
#else
void apply_test_endpoints(AuthServices&) {}
#endif

}  // namespace zarn::auth
