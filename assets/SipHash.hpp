// SipHash-1-3 with its 128-bit output: the hash of the asset table's perfect
// hash. Its own file so the table generator and the lookup share one copy.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace zarn::assets {

struct Hash128 {
  std::uint64_t h1 = 0;  // the first 8 output bytes, little-endian
  std::uint64_t h2 = 0;  // the last 8
};

Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data);

inline Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view text) {
  return siphash13_128(k0, k1,
                       std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace zarn::assets
