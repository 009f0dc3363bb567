// SipHash-1-3-128 checked against OpenSSL's SipHash MAC configured with one
// compression round and three finalization rounds, for every input length
// from 0 to 64 bytes (all tail lengths, several whole words) and a few keys.
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <vector>

#include "assets/SipHash.hpp"

namespace zarn::assets {
namespace {

// Computes the reference value with OpenSSL and brings it into the same two-word form as our own
// function. The checks are EXPECT and not ASSERT because gtest allows ASSERT only in functions
// that return void.
Hash128 openssl_siphash13(std::uint64_t k0, std::uint64_t k1, const std::vector<std::uint8_t>& data) {
  std::array<unsigned char, 16> key{};
  for (int i = 0; i < 8; ++i) {
    // SipHash reads its key as two little-endian words, so the lowest byte goes first: k1 =
    // 0x0706050403020100 fills key[8] to key[15] with 0, 1, 2 up to 7.
    key[i] = static_cast<unsigned char>(k0 >> (8 * i));
    key[8 + i] = static_cast<unsigned char>(k1 >> (8 * i));
  }
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
  EXPECT_NE(mac, nullptr);
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  // The parameter list below stores the addresses of these variables and not their values, so they
  // must stay alive until EVP_MAC_init has read them.
  std::size_t size = 16;
  unsigned int c_rounds = 1, d_rounds = 3;
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds),
      OSSL_PARAM_construct_end(),
  };
  EXPECT_EQ(EVP_MAC_init(ctx, key.data(), key.size(), params), 1);
  EXPECT_EQ(EVP_MAC_update(ctx, data.data(), data.size()), 1);
  std::array<unsigned char, 16> out{};
  std::size_t written = 0;
  EXPECT_EQ(EVP_MAC_final(ctx, out.data(), &written, out.size()), 1);
  EXPECT_EQ(written, 16u);
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);

  // The loop only ORs bytes in, low byte first, so it relies on both halves starting at zero.
  // Bytes 0 to 7 form h1 and bytes 8 to 15 form h2.
  Hash128 h;
  for (int i = 0; i < 8; ++i) {
    h.h1 |= std::uint64_t{out[i]} << (8 * i);
    h.h2 |= std::uint64_t{out[8 + i]} << (8 * i);
  }
  return h;
}

TEST(SipHash13, MatchesOpenSslForInputsUpTo64Bytes) {
  const struct {
    std::uint64_t k0, k1;
    const char* why;
  } keys[] = {
      {0, 0, "all-zero key"},
      {0, 0x0706050403020100ULL, "the table's form: k0 = 0, k1 = hash key"},
      {0x0f0e0d0c0b0a0908ULL, 0xfedcba9876543210ULL, "both halves set, high bits too"},
  };
  for (const auto& key : keys) {
    // The range covers each tail length from 0 to 7 several times, from no input at all up to
    // eight whole words.
    for (std::size_t length = 0; length <= 64; ++length) {
      SCOPED_TRACE(std::string(key.why) + ", length " + std::to_string(length));
      std::vector<std::uint8_t> data(length);
      // The cast keeps the low eight bits: the bytes run 11, 48, 85 and so on, and i = 7 gives
      // 270, stored as 14. As 37 is odd, no value repeats within 64 bytes, so a swapped or skipped
      // byte changes the input to the hash.
      for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
      const Hash128 ours = siphash13_128(key.k0, key.k1, std::span<const std::uint8_t>(data));
      const Hash128 theirs = openssl_siphash13(key.k0, key.k1, data);
      EXPECT_EQ(ours.h1, theirs.h1);
      EXPECT_EQ(ours.h2, theirs.h2);
    }
  }
}

}  // namespace
}  // namespace zarn::assets
