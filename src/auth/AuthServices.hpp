// Everything the sign-in reaches outside the process, in one record: the
// server's settings, the keyring entry, the random source and the desktop
// opener. The program uses the build's own (registered on first use); tests
// register one pointing at their loopback server before the first call.
#pragma once
#include <memory>

#include "auth/AuthConfig.hpp"
#include "auth/BrowserOpener.hpp"
#include "auth/KeyringEntry.hpp"
#include "auth/RandomSource.hpp"
#include "framework/core/AppHandle.hpp"

namespace zarn::auth {

struct AuthServices {
  AuthConfig config;
  KeyringEntry keyring;
  RandomSource random;
  UrlOpener open_url;
};

// The build's settings, the real keyring entry, getrandom and the desktop opener.
AuthServices default_auth_services();

// The app's services: the registered record, else the defaults, registered now.
std::shared_ptr<AuthServices> auth_services_of(AppHandle& app);

}  // namespace zarn::auth
