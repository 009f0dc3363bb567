// The end of a sign-in: the callback link checked against the pending
// attempt, the code exchanged for tokens, the refresh token kept in the
// keyring and the profile read from the id token. Every outcome is an
// "auth:changed" payload; nothing is retried.
#pragma once
#include <string>

#include "auth/AuthServices.hpp"
#include "auth/AuthState.hpp"
#include "framework/core/Json.hpp"

namespace zarn::auth {

inline constexpr const char* kNoLoginPending = "No login was in progress.";
inline constexpr const char* kNoAuthorizationCode = "Sign-in returned no authorization code.";
inline constexpr const char* kStateMismatch = "Sign-in state mismatch — aborted for safety.";

// Blocks for the token request (up to its time limit): call it off the
// main thread. Returns the payload to emit.
json complete_sign_in(const std::string& url, AuthState& state, const AuthServices& services);

}  // namespace zarn::auth
