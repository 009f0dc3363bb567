// Who signed in, for the interface to show: read from the id token's claims
// without checking its signature. It names the user and grants nothing, so
// any decoding failure only leaves the profile empty.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/Json.hpp"

namespace zarn::auth {

struct UserProfile {
  std::string sub;  // empty when absent or not a text
  std::optional<std::string> email, name, picture;

  // {"email", "name", "picture", "sub"}; the optional ones null when absent.
  json to_json() const;
};

// The claims of the token's second segment; none when there is no such
// segment, it is not base64url without padding, or not a JSON object.
std::optional<UserProfile> decode_id_token_claims(std::string_view id_token);

// The profile of an answer: its id token's claims, else the empty profile.
UserProfile profile_from(const std::optional<std::string>& id_token);

}  // namespace zarn::auth
