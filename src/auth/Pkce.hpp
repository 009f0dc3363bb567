// The secrets of one sign-in attempt (RFC 7636): a code verifier that only
// this process knows, its S256 challenge that travels in the authorize URL,
// and the state that ties the callback to this attempt.
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "auth/RandomSource.hpp"

namespace zarn::auth {

struct PkceSecrets {
  std::string code_verifier;   // base64url of 32 random bytes: 43 characters
  std::string code_challenge;  // base64url of SHA-256(verifier): 43 characters
  std::string state;           // base64url of 16 random bytes: 22 characters
};

// base64url(SHA-256(verifier as ASCII bytes)).
std::string s256_challenge(std::string_view verifier);

// Fails with the random source's text; nothing is made then.
std::expected<PkceSecrets, std::string> make_pkce_secrets(const RandomSource& random);

}  // namespace zarn::auth
