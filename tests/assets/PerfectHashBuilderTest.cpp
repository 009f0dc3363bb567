// The perfect-hash search across table sizes, checked through the real
// lookup: a layout is only right if AssetTable::find lands every key on the
// slot the builder gave it.
#include <gtest/gtest.h>

#include <set>

#include "assets/AssetTable.hpp"
#include "tools/asset-table-gen/PerfectHashBuilder.hpp"

namespace zarn::assetgen {
namespace {

// The keys differ only in their number, as in "/assets/chunk0-a1B2c3D4.js", and are the same on
// each call, so a failing size can be reproduced.
std::vector<std::string> chunk_keys(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) keys.push_back("/assets/chunk" + std::to_string(i) + "-a1B2c3D4.js");
  return keys;
}

TEST(PerfectHashBuilder, EveryKeyGetsItsOwnSlotAndTheLookupFindsIt) {
  const struct {
    std::size_t keys;
    const char* why;
  } rows[] = {
      {1, "one key, one bucket"},
      {2, "two keys share the one bucket"},
      {5, "a full bucket"},
      {6, "one more than a bucket holds"},
      {118, "the size of a full interface build"},
      {1500, "many more files than that"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const auto keys = chunk_keys(row.keys);
    const auto layout = build_perfect_hash(keys);
    ASSERT_TRUE(layout.has_value()) << layout.error();
    // The sum rounds up: 5 keys give 9 / 5 = 1 bucket, 6 give 10 / 5 = 2, and 118 give 122 / 5 =
    // 24.
    EXPECT_EQ(layout->displacements.size(), (row.keys + 4) / 5) << "ceil(N/5) buckets";

    const std::set<std::uint32_t> slots(layout->index_of_key.begin(), layout->index_of_key.end());
    EXPECT_EQ(slots.size(), row.keys) << "no two keys share a slot";
    // As many different slots as keys, with the highest below that number, means the slots are
    // exactly 0 to N-1 with no gaps.
    EXPECT_LT(*slots.rbegin(), row.keys);

    std::vector<assets::AssetEntry> entries(row.keys);
    // Entries go in by slot and not by key order, which is the layout find expects. Only the key
    // is filled in, since the lookup needs nothing else.
    for (std::size_t i = 0; i < row.keys; ++i) entries[layout->index_of_key[i]].key = keys[i];
    const assets::AssetTable table(layout->hash_key, layout->displacements, entries, {}, {});
    for (std::size_t i = 0; i < row.keys; ++i) {
      const auto found = table.find(keys[i]);
      ASSERT_TRUE(found.has_value()) << keys[i];
      EXPECT_EQ(*found, layout->index_of_key[i]) << keys[i];
    }
  }
}

// Runs the search twice on the same input. Slots follow from the hash key, so a search that
// started from a random key would already differ there.
TEST(PerfectHashBuilder, SameKeysGiveTheSameTable) {
  const auto keys = chunk_keys(40);
  const auto first = build_perfect_hash(keys);
  const auto second = build_perfect_hash(keys);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->hash_key, second->hash_key) << "builds must be reproducible";
  EXPECT_EQ(first->index_of_key, second->index_of_key);
}

// Equal keys hash alike under any hash key, so no search could ever give them separate slots. The
// repeat has to be reported as an error that names the key.
TEST(PerfectHashBuilder, RefusesARepeatedKey) {
  const std::vector<std::string> keys{"/index.html", "/assets/a-1.js", "/index.html"};
  const auto layout = build_perfect_hash(keys);
  ASSERT_FALSE(layout.has_value());
  EXPECT_EQ(layout.error(), "asset key /index.html appears twice");
}

// An empty folder is a valid input, so the result is a layout without buckets and not an error.
TEST(PerfectHashBuilder, NoKeysGiveNoBuckets) {
  const auto layout = build_perfect_hash({});
  ASSERT_TRUE(layout.has_value());
  EXPECT_TRUE(layout->displacements.empty());
}

}  // namespace
}  // namespace zarn::assetgen
