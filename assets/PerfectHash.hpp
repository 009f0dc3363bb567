// The index arithmetic of the asset table's perfect hash (hash, displace,
// compress), shared by the lookup and the table generator so the two can
// never disagree about where a key sits.
#pragma once
#include <cstdint>
#include <string_view>

#include "assets/AssetTable.hpp"
#include "assets/SipHash.hpp"

namespace zarn::assets {

struct KeyHashes {
  std::uint32_t g = 0;   // picks the bucket (its displacement pair)
  std::uint32_t f1 = 0;
  std::uint32_t f2 = 0;
};

inline KeyHashes hash_asset_key(std::string_view key, std::uint64_t hash_key) {
  const Hash128 h = siphash13_128(0, hash_key, key);
  return KeyHashes{static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1),
                   static_cast<std::uint32_t>(h.h2)};
}

// All arithmetic on 32-bit unsigned values with wrap-around.
inline std::uint32_t displaced_index(const KeyHashes& h, Displacement d, std::uint32_t entry_count) {
  const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;
  return mixed % entry_count;
}

}  // namespace zarn::assets
