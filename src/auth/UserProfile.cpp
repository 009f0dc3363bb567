/*
 * Turns an id token into a profile: the second segment is decoded and parsed as JSON, and its text
 * claims are picked out. A token that cannot be decoded yields nullopt, which profile_from()
 * flattens into an empty profile, so its callers have no error to handle.
 */
#include "auth/UserProfile.hpp"

#include "auth/Base64Url.hpp"

namespace zarn::auth {

namespace {

// A claim of another type, such as a number, counts as absent, since get<std::string>() would
// throw on it.
std::optional<std::string> text_claim(const json& claims, const char* name) {
  auto it = claims.find(name);
  if (it == claims.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

json or_null(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

}  // namespace

json UserProfile::to_json() const {
  json out = json::object();
  out["email"] = or_null(email);
  out["name"] = or_null(name);
  out["picture"] = or_null(picture);
  out["sub"] = sub;
  return out;
}

std::optional<UserProfile> decode_id_token_claims(std::string_view id_token) {
  auto dot = id_token.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  auto segment = id_token.substr(dot + 1);
  // Without a second dot find() gives npos and the rest is kept: "a.b" and "a.b.c" both yield "b".
  segment = segment.substr(0, segment.find('.'));
  auto bytes = base64url_decode(segment);
  if (!bytes) return std::nullopt;
  json claims = json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (claims.is_discarded() || !claims.is_object()) return std::nullopt;
  UserProfile profile;
  profile.sub = text_claim(claims, "sub").value_or("");
  profile.email = text_claim(claims, "email");
  profile.name = text_claim(claims, "name");
  profile.picture = text_claim(claims, "picture");
  return profile;
}

UserProfile profile_from(const std::optional<std::string>& id_token) {
  if (!id_token) return {};
  return decode_id_token_claims(*id_token).value_or(UserProfile{});
}

}  // namespace zarn::auth
