// The session across starts: `auth_restore` trades the stored refresh token
// for a fresh access token, `auth_logout` forgets it.
#pragma once
#include <expected>
#include <string>

#include "auth/AuthServices.hpp"
#include "auth/AuthState.hpp"
#include "framework/core/EventBus.hpp"
#include "framework/core/Json.hpp"

namespace zarn::auth {

// null when there is no session to restore (no stored token, or the server
// refused it: the entry is deleted); {"accessToken", "authenticated": true,
// "profile"} when restored; "offline:{text}" when the server could not be
// reached or answered "not now" (5xx, 408, 429), keeping the token for the
// next start. Blocks for the token request: call it off the main thread.
std::expected<json, std::string> restore_session(const AuthServices& services);

// Deletes the stored token, drops any pending sign-in and emits the
// signed-out event. Cannot fail.
void sign_out(const AuthServices& services, AuthState* state, EventBus& events);

}  // namespace zarn::auth
