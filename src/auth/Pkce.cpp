/*
 * Draws the random bytes for one sign-in attempt and derives its verifier, challenge and state
 * from them. The verifier and the state come from separate draws, so the state sent in the URL
 * tells nothing of the verifier.
 */
#include "auth/Pkce.hpp"

#include <openssl/sha.h>

#include <array>
#include <cstdint>

#include "auth/Base64Url.hpp"

namespace zarn::auth {

std::string s256_challenge(std::string_view verifier) {
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  // Hashes the 43 encoded characters, not the 32 raw bytes.
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  return base64url_encode(digest);
}

std::expected<PkceSecrets, std::string> make_pkce_secrets(const RandomSource& random) {
  std::array<std::uint8_t, 32> verifier_bytes{};
  if (auto ok = random(verifier_bytes); !ok) return std::unexpected(ok.error());
  std::array<std::uint8_t, 16> state_bytes{};
  if (auto ok = random(state_bytes); !ok) return std::unexpected(ok.error());
  PkceSecrets secrets;
  secrets.code_verifier = base64url_encode(verifier_bytes);
  secrets.code_challenge = s256_challenge(secrets.code_verifier);
  secrets.state = base64url_encode(state_bytes);
  return secrets;
}

}  // namespace zarn::auth
