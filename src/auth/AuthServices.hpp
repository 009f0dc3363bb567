// Everything the sign-in reaches outside the process, in one record: the
// server's settings, the keyring entry, the random source and the desktop
// opener. The program's setup registers the build's own; tests register one
// pointing at their loopback server.
#pragma once
#include <memory>

#include "auth/AuthConfig.hpp"
#include "auth/BrowserOpener.hpp"
#include "auth/KeyringEntry.hpp"
#include "auth/RandomSource.hpp"

namespace zarn::auth {

struct AuthServices {
  AuthConfig config;
  KeyringEntry keyring;
  RandomSource random;
  UrlOpener open_url;
};

// The build's settings, the real keyring entry, getrandom and the desktop opener.
AuthServices default_auth_services();

}  // namespace zarn::auth
