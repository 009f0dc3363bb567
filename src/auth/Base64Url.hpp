// Base64url without padding (RFC 4648 section 5): the PKCE verifier,
// challenge and state are written in it, and id tokens carry their claims in
// it. Decoding is strict about the alphabet and refuses padding.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::auth {

std::string base64url_encode(std::span<const std::uint8_t> bytes);
// None for a character outside the url-safe alphabet, a "=" or a length that
// no encoding has.
std::optional<std::vector<std::uint8_t>> base64url_decode(std::string_view text);

}  // namespace zarn::auth
