// Listing both roots through the `list_extensions` command: merge by id,
// user over bundled, ordering by lower-cased name, hidden and plain entries
// left out.
#include <gtest/gtest.h>

#include "ExtensionFixtures.hpp"
#include "extensions/ExtensionListing.hpp"
#include "support/CallHarness.hpp"
#include "support/ScratchDir.hpp"
#include "extensions/ExtensionCommands.hpp"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::make_extension;
using testing::write_file;

// Runs list_extensions against a bundled root and a user root in scratch folders and checks which
// records come back and in what order. The fixture gives the harness both parent folders; the
// tests fill the roots, call list, and pick members out with field. Neither root exists until a
// test makes it or a listing creates the user root. Indexes into the result rely on the sort by
// lower-cased name.
class ListingTest : public ::testing::Test {
 protected:
  testing::ScratchDir scratch;
  fs::path resource_root = scratch / "resources/extensions";
  fs::path user_root = scratch / "data/extensions";
  testing::ExtensionHarness harness{
      AppPaths{scratch / "data", std::nullopt, scratch / "resources", std::nullopt, scratch.path()}};
  CommandTable table{{extension_commands()}};

  json list() {
    auto answer = harness.call(table, "list_extensions");
    EXPECT_TRUE(answer && answer->ok);
    return answer ? answer->value : json();
  }
  static std::vector<std::string> field(const json& list, const char* key) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r[key].get<std::string>());
    return out;
  }
};

TEST_F(ListingTest, NoRootsOrEmptyRootsListNothing) {
  testing::ExtensionHarness bare;  // no data or resource folder at all
  auto answer = bare.call(table, "list_extensions");
  ASSERT_TRUE(answer && answer->ok);
  EXPECT_EQ(answer->value, json::array());
  EXPECT_EQ(list(), json::array());
  EXPECT_TRUE(fs::is_directory(user_root)) << "the user root is made on every listing";
}

TEST_F(ListingTest, UserReplacesBundledInPlaceAndRemovalBringsItBack) {
  make_extension(resource_root, "player", "com.x.player", "Player");
  make_extension(resource_root, "clock", "com.x.clock", "Clock");
  // Same id as the bundled player, so it takes that record's place; Clock sorts first, leaving
  // player at index 1.
  make_extension(user_root, "com.x.player", "com.x.player", "Player");
  auto listed = list();
  EXPECT_EQ(field(listed, "id"), (std::vector<std::string>{"com.x.clock", "com.x.player"}));
  EXPECT_EQ(field(listed, "source"), (std::vector<std::string>{"bundled", "user"}));

  auto removed = harness.call(table, "ext_remove", json{{"id", "com.x.player"}});
  ASSERT_TRUE(removed && removed->ok) << removed->error();
  listed = list();
  EXPECT_EQ(field(listed, "source"), (std::vector<std::string>{"bundled", "bundled"}));
  // ext_remove deletes the user copy only, so the bundled folder must survive to be listed again.
  EXPECT_TRUE(fs::exists(resource_root / "player"));
}

TEST_F(ListingTest, WhatIsLeftOutAndWhatIsListed) {
  make_extension(user_root, "folder-name", "com.x.named", "Named");
  // Holds a valid manifest, so only the leading dot can keep it out of the list.
  make_extension(user_root, ".com.x.staged.installing", "com.x.staged", "Staged");
  write_file(user_root / "plain-file.json", "{}");
  make_extension(scratch / "elsewhere", "linked", "com.x.linked", "Linked");
  fs::create_symlink(scratch / "elsewhere/linked", user_root / "linked");
  fs::create_directories(user_root / "empty");
  auto listed = list();
  ASSERT_EQ(listed.size(), 3u);
  // The order follows the names empty, linked and named; a folder without a manifest takes its
  // folder name.
  EXPECT_EQ(field(listed, "slug"), (std::vector<std::string>{"empty", "linked", "folder-name"}));
  EXPECT_EQ(listed[2]["id"], "com.x.named") << "listed under the manifest id, its folder as slug";
  EXPECT_EQ(listed[0]["error"], "missing extension.json");
  EXPECT_EQ(listed[0]["id"], "empty");
  EXPECT_EQ(listed[0]["version"], "0.0.0");
  EXPECT_EQ(listed[1]["valid"], true) << "a link to a folder is followed";
}

TEST_F(ListingTest, TwoFoldersWithOneIdGiveTheLaterOne) {
  make_extension(user_root, "first", "com.x.same", "Same");
  make_extension(user_root, "second", "com.x.same", "Same");
  std::string later;
  // Directory order is not specified, so the test reads it and keeps the last name, relying on the
  // listing to see the same order.
  for (const auto& entry : fs::directory_iterator(user_root)) later = entry.path().filename().string();
  auto listed = list();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["slug"], later);
}

TEST_F(ListingTest, SortedByLowerCasedNameKeepingMergedOrderOnTies) {
  make_extension(resource_root, "b", "com.x.b", "beta");
  make_extension(resource_root, "a1", "com.x.a1", "alpha");
  // Ties with the bundled alpha once lower-cased; bundled entries are merged first and the tie
  // keeps that order. Compared byte by byte, Alpha would come first, A being 41 and a 61 in hex.
  make_extension(user_root, "a2", "com.x.a2", "Alpha");
  make_extension(user_root, "e", "com.x.e", "\xC3\x89toile");  // É sorts after every ASCII letter
  make_extension(user_root, "z", "com.x.z", "zeta");
  auto listed = list();
  EXPECT_EQ(field(listed, "name"), (std::vector<std::string>{"alpha", "Alpha", "beta", "zeta", "\xC3\x89toile"}));
}

}  // namespace
}  // namespace zarn
