// Lookup in tables made by the real build step from tests/assets/table-dist:
// every file is found at its own index and decodes to its bytes on disk,
// absent keys are turned away, an empty table finds nothing, and a damaged
// stored stream yields nothing rather than garbage.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <set>

#include "assets/BrotliStream.hpp"
#include "FixtureTables.hpp"
#include "tools/codegen/GeneratedFile.hpp"

namespace zarn::assets::testing {

// Table keys start with "/", and joining an absolute path to a folder would discard the folder, so
// relative_path() strips the slash first: "/index.html" becomes index.html inside kFixtureDist. An
// unreadable file gives a marker text, so that it cannot pass for a file that is really empty.
std::string fixture_file(std::string_view key) {
  auto bytes = codegen::read_file(kFixtureDist / std::filesystem::path(key).relative_path());
  return bytes ? *bytes : std::string("<unreadable>");
}

namespace {

// Rebuilds the keys from the folder in the form the table stores: docs/index.html below the folder
// becomes "/docs/index.html". generic_string keeps "/" as the separator on every platform. The
// order is whatever the directory walk yields, so callers must not rely on it.
std::vector<std::string> keys_on_disk() {
  std::vector<std::string> keys;
  for (const auto& item : std::filesystem::recursive_directory_iterator(kFixtureDist))
    if (item.is_regular_file()) keys.push_back("/" + item.path().lexically_relative(kFixtureDist).generic_string());
  return keys;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Goes from index to key and back through find, which proves that the stored slot and the computed
// slot agree. The size check comes first because the loop would pass without testing anything on
// an empty table.
TEST(AssetTable, EveryEntrySitsAtItsOwnIndex) {
  const AssetTable& table = fixture_assets();
  ASSERT_GT(table.size(), 0u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const StoredAsset entry = table.entry(i);
    SCOPED_TRACE(std::string(entry.key));
    EXPECT_EQ(table.find(entry.key), std::optional<std::size_t>(i));
  }
}

TEST(AssetTable, EveryFileOfTheFolderDecodesToItsBytes) {
  const AssetTable& table = fixture_assets();
  const auto keys = keys_on_disk();
  // The loop below shows that every file is in the table; equal counts then rule out entries that
  // have no file.
  EXPECT_EQ(table.size(), keys.size()) << "one entry per file, nothing more";

  bool saw_empty = false, saw_large_stored = false, saw_large_plain = false;
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const auto plain = table.get(key);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(as_text(*plain), fixture_file(key));
    // get returns only the decoded bytes, so the stored stream is fetched separately to compare
    // its size with the buffer. The ASSERT above has already shown that the key exists, so find
    // can be dereferenced.
    const StoredAsset stored = table.entry(*table.find(key));
    saw_empty |= plain->empty();
    saw_large_stored |= stored.stored.size() > kBrotliBufferSize;
    // Needs both sides: a plain text larger than one buffer from a stream smaller than one. Such a
    // file makes the decoder empty its output several times for a single load of input.
    saw_large_plain |= plain->size() > kBrotliBufferSize && stored.stored.size() < kBrotliBufferSize;
  }
  // The folder holds these on purpose; without them the buffer loops go untested.
  EXPECT_TRUE(saw_empty) << "an empty file";
  EXPECT_TRUE(saw_large_stored) << "a file whose stream spans several input buffers";
  EXPECT_TRUE(saw_large_plain) << "a small stream that fills several output buffers";
}

TEST(AssetTable, KeysNotInTheTableAreNotFound) {
  const AssetTable& table = fixture_assets();
  // The row with the NUL byte gives its length explicitly: "/index.html" has 11 characters, so 12
  // takes in the NUL. Without the length the string would end at the NUL and become a key that
  // does exist.
  std::vector<std::string> absent = {
      "",                                  // nothing
      "/",                                 // the root is served through index.html, not a key
      "index.html",                        // keys always start with "/"
      "/index.htm",                        // a prefix of a key
      "/index.html ",                      // a key plus a space
      std::string("/index.html\0", 12),    // a key plus a NUL byte
      "/INDEX.HTML",                       // keys are case-sensitive
      "/assets/App-D4kq1Lx9.js/",          // the trailing "/" is the server's business
      "/assets",                           // a folder
  };
  // A perfect hash sends an absent key to some slot as well, so find has to compare the key stored
  // there. Many made-up names make it likely that a lookup without that comparison would be
  // caught.
  for (int i = 0; i < 2000; ++i) absent.push_back("/assets/missing" + std::to_string(i) + "-00000000.js");
  for (const std::string& key : absent) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(table.find(key).has_value());
    EXPECT_FALSE(table.get(key).has_value());
  }
}

// Checks a default-constructed table and a generated one from an empty folder alike. Neither has
// displacements, so every lookup must end before it needs a bucket.
TEST(AssetTable, AnEmptyTableFindsNothing) {
  const AssetTable default_table;
  for (const AssetTable* table : {&default_table, &empty_assets()}) {
    EXPECT_EQ(table->size(), 0u);
    EXPECT_TRUE(table->displacements().empty());
    EXPECT_FALSE(table->find("/index.html").has_value());
    EXPECT_FALSE(table->get("/index.html").has_value());
    EXPECT_TRUE(table->iterate().empty());
    EXPECT_TRUE(table->script_hashes("/index.html").empty());
  }
}

TEST(AssetTable, IteratesEveryStoredEntryOnce) {
  const AssetTable& table = fixture_assets();
  const auto all = table.iterate();
  std::set<std::string_view> keys;
  for (const StoredAsset& item : all) keys.insert(item.key);
  // A set keeps each key once, so a key repeated in place of another would leave it smaller than
  // the table.
  EXPECT_EQ(keys.size(), table.size());
  // The folder's keys need a named vector: the string views in the set point into its strings, and
  // begin and end must come from the same object.
  const auto on_disk = keys_on_disk();
  EXPECT_EQ(std::set<std::string_view>(on_disk.begin(), on_disk.end()), keys);
}

// Recomputes the hashes from the plain files, independently of the build step, in the form
// 'sha256-<base64>' with the quotes included, as a content security policy expects them.
TEST(AssetTable, CarriesOneSha256SourceExpressionPerScript) {
  std::set<std::string> expected;
  for (const std::string& key : keys_on_disk()) {
    // "worker.mjs" ends in "mjs", not in ".js", so this test also leaves module workers out.
    if (!key.ends_with(".js")) continue;
    const std::string plain = fixture_file(key);
    unsigned char digest[32];
    EVP_Digest(plain.data(), plain.size(), digest, nullptr, EVP_sha256(), nullptr);
    // 32 bytes make 11 groups of up to three, and each group becomes four characters: 44 in all,
    // plus the terminating NUL that EVP_EncodeBlock writes. The string built from this buffer
    // relies on that NUL.
    unsigned char base64[45];
    EVP_EncodeBlock(base64, digest, 32);
    expected.insert("'sha256-" + std::string(reinterpret_cast<char*>(base64)) + "'");
  }
  ASSERT_FALSE(expected.empty());
  const auto hashes = fixture_assets().script_hashes("/index.html");
  EXPECT_EQ(std::set<std::string>(hashes.begin(), hashes.end()), expected)
      << "hashes of the plain scripts (not the .mjs worker, not the stored streams)";
  // The set comparison hides duplicates, so the count is checked as well.
  EXPECT_EQ(hashes.size(), expected.size());
}

TEST(BrotliStream, DamagedStreamsDecodeToNothing) {
  const AssetTable& table = fixture_assets();
  // The asset must have a stored stream longer than kBrotliBufferSize + 10 bytes, because one row
  // below cuts it at that point. Replacing the fixture file with a smaller one would break this.
  const StoredAsset large = table.entry(*table.find("/assets/wallpaper-Qr5sT6uV.png"));
  const std::vector<std::uint8_t> whole(large.stored.begin(), large.stored.end());
  // The undamaged stream has to decode, or the failures below would prove nothing about the
  // damage.
  ASSERT_TRUE(decompress_brotli(whole).has_value());

  // Decoding succeeds only if the stream ends exactly where the input ends: one byte too few and
  // one byte too many are both refused. No input at all is also a failure and not an empty file,
  // since even an empty file has a stream of its own.
  const struct {
    std::vector<std::uint8_t> stored;
    const char* why;
  } rows[] = {
      {{}, "no bytes at all"},
      {{whole.begin(), whole.begin() + kBrotliBufferSize + 10}, "cut off after the first input buffer"},
      {{whole.begin(), whole.end() - 1}, "the last byte missing"},
      {[&] { auto v = whole; v.push_back(0); return v; }(), "a byte after the end of the stream"},
      {std::vector<std::uint8_t>(64, 0xff), "not a brotli stream"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_FALSE(decompress_brotli(row.stored).has_value());
  }
}

}  // namespace
}  // namespace zarn::assets::testing
