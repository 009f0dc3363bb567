/*
 * Builds the three JSON payloads, each from a fresh object, so no access token or error text can
 * carry over from an earlier one; `authenticated` is set in all three.
 */
#include "auth/AuthEvents.hpp"

namespace zarn::auth {

json signed_in_payload(const std::string& access_token, const UserProfile& profile) {
  json out = json::object();
  out["accessToken"] = access_token;
  out["authenticated"] = true;
  out["profile"] = profile.to_json();
  return out;
}

json sign_in_failed_payload(const std::string& error) {
  json out = json::object();
  out["authenticated"] = false;
  out["error"] = error;
  return out;
}

json signed_out_payload() {
  json out = json::object();
  out["authenticated"] = false;
  return out;
}

}  // namespace zarn::auth
