// Finds the perfect hash of a key set by hash, displace and compress: keys
// fall into ceil(N/5) buckets by g; buckets are placed largest first, each
// with the first displacement pair whose slots are all still free. When a
// bucket cannot be placed, the next hash key is drawn and the search restarts.
// The hash keys come from a fixed-seed generator, so a build is reproducible.
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "assets/AssetTable.hpp"

namespace zarn::assetgen {

struct PerfectHashLayout {
  std::uint64_t hash_key = 0;
  std::vector<assets::Displacement> displacements;  // one per bucket
  std::vector<std::uint32_t> index_of_key;          // table index of keys[i]
};

inline constexpr std::uint64_t kDefaultSeed = 0x5a61726e41737365ULL;

std::expected<PerfectHashLayout, std::string> build_perfect_hash(
    std::span<const std::string> keys, std::uint64_t seed = kDefaultSeed);

}  // namespace zarn::assetgen
