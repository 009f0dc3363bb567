// The search itself. The index arithmetic is the lookup's own
// (assets/PerfectHash.hpp), so a placement found here is where the lookup
// looks.
#include "tools/asset-table-gen/PerfectHashBuilder.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>

#include "assets/PerfectHash.hpp"

namespace zarn::assetgen {
namespace {

// Searches for a hash key and displacements that give N keys N different table indices, leaving no
// gaps. build_perfect_hash rejects duplicates, then passes keys drawn from SplitMix64 to
// try_hash_key until one yields a layout or kMaxHashKeys attempts are used up. An attempt starts
// from scratch, so nothing carries over from a failed one but the generator's state.
constexpr int kMaxHashKeys = 1000;
constexpr std::size_t kKeysPerBucket = 5;

// splitmix64: small, fixed and the same on every machine.
struct SplitMix64 {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
};

std::optional<PerfectHashLayout> try_hash_key(std::span<const std::string> keys,
                                              std::uint64_t hash_key) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  // Rounds up: 11 keys give (11 + 4) / 5 = 3 buckets.
  const std::size_t bucket_count = (keys.size() + kKeysPerBucket - 1) / kKeysPerBucket;

  std::vector<assets::KeyHashes> hashes;
  hashes.reserve(keys.size());
  std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
  for (std::uint32_t i = 0; i < n; ++i) {
    hashes.push_back(assets::hash_asset_key(keys[i], hash_key));
    buckets[hashes.back().g % bucket_count].push_back(i);
  }
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  // Large buckets need several free slots at once, so they go first while the table is empty. The
  // stable sort keeps equal sizes in bucket order, which keeps the result reproducible.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  PerfectHashLayout layout;
  layout.hash_key = hash_key;
  layout.displacements.assign(bucket_count, assets::Displacement{});
  layout.index_of_key.assign(keys.size(), 0);
  std::vector<bool> taken(n, false);
  // Slots tried for the current bucket; they are marked in taken only once all its members fit, so
  // a rejected pair leaves nothing to undo.
  std::vector<std::uint32_t> slots;

  for (const std::size_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) break;  // sorted: the rest are empty too
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        slots.clear();
        const assets::Displacement d{d1, d2};
        bool fits = true;
        for (const std::uint32_t key : members) {
          const std::uint32_t slot = assets::displaced_index(hashes[key], d, n);
          // The second test catches two members of the same bucket landing on one slot, which
          // taken cannot show yet.
          if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
            fits = false;
            break;
          }
          slots.push_back(slot);
        }
        if (!fits) continue;
        for (std::size_t m = 0; m < members.size(); ++m) {
          taken[slots[m]] = true;
          layout.index_of_key[members[m]] = slots[m];
        }
        layout.displacements[b] = d;
        placed = true;
      }
    }
    // One bucket without a fitting pair spoils the whole attempt; the caller moves on to another
    // hash key.
    if (!placed) return std::nullopt;
  }
  return layout;
}

}  // namespace

std::expected<PerfectHashLayout, std::string> build_perfect_hash(std::span<const std::string> keys,
                                                                 std::uint64_t seed) {
  SplitMix64 random{seed};
  if (keys.empty()) return PerfectHashLayout{random.next(), {}, {}};
  // try_hash_key counts keys and slots in 32 bits, so a larger set would be cut short there.
  if (keys.size() > UINT32_MAX) return std::unexpected("too many files for the asset table");
  // Two equal keys can never be separated; say so instead of searching in vain.
  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  if (auto twin = std::adjacent_find(sorted.begin(), sorted.end()); twin != sorted.end())
    return std::unexpected("asset key " + std::string(*twin) + " appears twice");
  for (int attempt = 0; attempt < kMaxHashKeys; ++attempt) {
    if (auto layout = try_hash_key(keys, random.next())) return std::move(*layout);
  }
  return std::unexpected("no perfect hash found for " + std::to_string(keys.size()) + " keys");
}

}  // namespace zarn::assetgen
