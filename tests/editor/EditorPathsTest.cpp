// The editor's pure path rules: listing order, Windows prefixes, which paths
// may not be deleted, and the binary test's boundary.
#include <gtest/gtest.h>

#include "editor/DirListing.hpp"
#include "editor/FileReading.hpp"
#include "editor/PathChecks.hpp"

namespace zarn::editor {
namespace {

using std::string_literals::operator""s;

TEST(ListingOrder, FoldersFirstThenLowerCasedNames) {
  struct Row {
    const char* why;
    // Given in the order the folder would yield them, which matters for equal keys: "b" and "B"
    // share the key "b" and must stay in that order, so the sort has to be stable.
    std::vector<std::pair<std::string, bool>> entries;  // name, is_dir
    // "_x" (0x5F) sorts before "a" (0x61) but would follow an upper-case "Z" (0x5A), so the row
    // shows that keys are lowered, not raised.
    std::vector<std::string> order;
  } rows[] = {
      {"folders first, case ignored", {{"B", false}, {"a", false}, {"C", false}, {"z", true}}, {"z", "a", "B", "C"}},
      {"equal keys keep the folder's order", {{"b", false}, {"B", false}, {"a", false}}, {"a", "b", "B"}},
      {"non-ASCII capitals lower-case too", {{"\xC3\x89t\xC3\xA9", false}, {"\xC3\xA9" "a", false}},
       {"\xC3\xA9" "a", "\xC3\x89t\xC3\xA9"}},
      {"Greek capitals", {{"\xCE\x92", false}, {"\xCE\xB1", false}}, {"\xCE\xB1", "\xCE\x92"}},
      {"keys compare byte by byte", {{"_x", false}, {"Z", false}, {"a", false}}, {"_x", "a", "Z"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    std::vector<DirEntryInfo> entries;
    for (const auto& [name, is_dir] : row.entries) entries.push_back({name, "/" + name, is_dir, 0});
    sort_entries(entries);
    std::vector<std::string> order;
    for (const auto& entry : entries) order.push_back(entry.name);
    EXPECT_EQ(order, row.order);
  }
}

TEST(VerbatimPrefix, OnlyTheWindowsFormsChange) {
  // The UNC form needs its two leading backslashes put back; the drive form just loses the prefix.
  EXPECT_EQ(strip_verbatim_prefix(R"(\\?\UNC\server\share)"), R"(\\server\share)");
  EXPECT_EQ(strip_verbatim_prefix(R"(\\?\C:\work)"), R"(C:\work)");
  EXPECT_EQ(strip_verbatim_prefix("/home/u"), "/home/u");
}

// The last name decides, after trailing slashes are dropped: "a/../" is refused like "a/..", while
// "..a" is an ordinary name. An empty path is not refused by this check.
TEST(DeleteRefusal, RootAndDotNames) {
  struct Row {
    const char* path;
    bool refused;
  } rows[] = {
      {"/", true},     {"//", true},        {"/tmp/..", true}, {"/a/./..", true}, {".", true},
      {"..", true},    {"a/..", true},      {"a/.", true},     {"a/../", true},   {"/a", false},
      {"a", false},    {"/a/b/", false},    {"..a", false},    {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(delete_problem(row.path).has_value(), row.refused);
  }
}

TEST(ParentFolder, IgnoresTrailingSlashes) {
  EXPECT_EQ(parent_folder("/a/b/"), "/a");
  EXPECT_EQ(parent_folder("/a"), "/");
  // A bare name has no folder part, so the result is empty, not ".".
  EXPECT_EQ(parent_folder("file"), "");
}

TEST(BinaryTest, LooksAtTheFirst8192Bytes) {
  std::string text(9000, 'x');
  EXPECT_FALSE(looks_binary(text));
  // The first byte outside the tested range. It stays NUL while 8191, the last one inside, is set
  // below, so only that second change turns the answer.
  text[8192] = '\0';
  EXPECT_FALSE(looks_binary(text));
  text[8191] = '\0';
  EXPECT_TRUE(looks_binary(text));
  // The s suffix keeps the length of 1; a plain "\0" would convert to an empty string.
  EXPECT_TRUE(looks_binary("\0"s));
}

}  // namespace
}  // namespace zarn::editor
