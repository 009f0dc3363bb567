// The one event of the sign-in, "auth:changed", and its three payloads.
// Members are sorted by name (a default json object), which gives the orders
// the interface reads. The signed-in payload carries the access token: the
// framework delivers events only to the main web view's own page, and
// nothing here ever logs a payload.
#pragma once
#include <string>

#include "auth/UserProfile.hpp"
#include "framework/core/Json.hpp"

namespace zarn::auth {

inline constexpr const char* kAuthChanged = "auth:changed";

// {"accessToken", "authenticated": true, "profile"}
json signed_in_payload(const std::string& access_token, const UserProfile& profile);
// {"authenticated": false, "error"}
json sign_in_failed_payload(const std::string& error);
// {"authenticated": false}
json signed_out_payload();

}  // namespace zarn::auth
