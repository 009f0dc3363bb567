// The start of a sign-in: fresh PKCE secrets, the attempt kept pending, and
// the sign-in server's authorize page opened in the user's browser.
#pragma once
#include <expected>
#include <string>

#include "auth/AuthServices.hpp"
#include "auth/AuthState.hpp"
#include "auth/Pkce.hpp"

namespace zarn::auth {

// "https://{host}/authorize?response_type=code&client_id=…&redirect_uri=…
// &scope=…&code_challenge=…&code_challenge_method=S256&state=…&prompt=login"
std::string authorize_url(const AuthConfig& config, const PkceSecrets& secrets);

// The pending attempt replaces any earlier one before the browser opens and
// stays when opening fails. Errors: "sign-in is not configured in this
// build", the random source's text, "could not open the browser: {}".
std::expected<void, std::string> begin_login(AuthState& state, const AuthServices& services);

}  // namespace zarn::auth
