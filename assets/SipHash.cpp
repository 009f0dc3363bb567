// SipHash-1-3, 128-bit output: one compression round per 8-byte word, three
// finalization rounds per output half.
#include "assets/SipHash.hpp"

#include <bit>

namespace zarn::assets {
namespace {

// Hashes a byte string under a 128-bit key into two 64-bit words. The key seeds four state words,
// the input is absorbed in order as little-endian words, and both halves come from one running
// state, so h1 must be taken before h2. Changing any step moves every key of a generated table.
struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
    v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
  }
  void compress(std::uint64_t word) {
    v3 ^= word;
    round();
    v0 ^= word;
  }
  std::uint64_t finish_half() {
    round(); round(); round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

std::uint64_t load_le64(const std::uint8_t* p, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) word |= std::uint64_t{p[i]} << (8 * i);
  return word;
}

}  // namespace

Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL,
             k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
  s.v1 ^= 0xee;  // the 128-bit variant

  const std::size_t whole = data.size() & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) s.compress(load_le64(data.data() + i, 8));
  // The closing word keeps the 0 to 7 leftover bytes low and the length modulo 256 in its top
  // byte: 11 bytes give whole = 8, three tail bytes and 11 << 56.
  const std::uint64_t last =
      (std::uint64_t{data.size()} << 56) | load_le64(data.data() + whole, data.size() - whole);
  s.compress(last);

  s.v2 ^= 0xee;
  Hash128 out;
  out.h1 = s.finish_half();
  s.v1 ^= 0xdd;
  out.h2 = s.finish_half();
  return out;
}

}  // namespace zarn::assets
