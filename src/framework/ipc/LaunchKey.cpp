/*
 * Makes the launch key from OpenSSL's random bytes and compares candidates with it; if no random
 * bytes can be had, the caller gets an error text and no key.
 */
#include "framework/ipc/LaunchKey.hpp"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include <array>

namespace zarn::framework {

std::expected<LaunchKey, std::string> LaunchKey::generate() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    char reason[256] = "no random source";
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    return std::unexpected(std::string("cannot make the IPC key: ") + reason);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High digit first: byte 0xa7 becomes "a7".
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 0xf]);
  }
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return LaunchKey(std::move(hex));
}

bool LaunchKey::matches(std::string_view candidate) const {
  // CRYPTO_memcmp needs equal lengths. An empty key matches nothing, not even an empty candidate.
  if (candidate.size() != hex_.size() || hex_.empty()) return false;
  return CRYPTO_memcmp(candidate.data(), hex_.data(), hex_.size()) == 0;
}

}  // namespace zarn::framework
