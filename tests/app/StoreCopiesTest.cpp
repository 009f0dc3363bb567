// The program's copies of the interface's stores on a real folder: what a
// key may be, a copy replaced and removed, and what a read takes for a copy.
#include <gtest/gtest.h>

#include <fstream>

#include "app/StoreCopies.hpp"
#include "support/ProcFs.hpp"

namespace {

namespace fs = std::filesystem;
using zarn::testing::TempDir;
using namespace zarn::storecopies;

// Writes a file directly, without going through write_copy, so that a test can plant names which
// write_copy would refuse. The stream is a temporary and closes at the end of the statement, so
// the text is in the file before the caller reads the folder.
void put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Accepted keys are made of lower-case letters and hyphens. The refused ones show an empty key,
// dots, slashes, a capital, a blank and a leading digit; the last row uses only accepted
// characters and fails for its length alone.
TEST(StoreCopies, KeysAreFileNamesOfOneKindOnly) {
  struct Row { const char* key; bool valid; };
  const Row rows[] = {
      {"zarnholt-workspaces", true}, {"zarn-task-queue", true}, {"a", true},
      {"", false}, {"../settings", false}, {"zarn/x", false}, {".zarn", false}, {"Zarn-x", false},
      {"zarn x", false}, {"zarnholt-workspaces.unreadable", false}, {"9zarn", false},
      {"zarnholt-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const auto& row : rows) EXPECT_EQ(is_store_key(row.key), row.valid) << row.key;
}

// A text creates or replaces the copy, and nullopt removes it. Removing a copy that is already
// gone counts as success, so callers need not check first. The plain text "second" also shows that
// write_copy does not insist on JSON.
TEST(StoreCopies, ACopyIsReplacedWholeAndRemoved) {
  TempDir data;
  ASSERT_TRUE(write_copy(data.path(), "zarnholt-workspaces", std::string(R"({"state":{},"version":2})")));
  ASSERT_TRUE(write_copy(data.path(), "zarn-zoom", std::string("{\"state\":{\"zoom\":1.2}}")));
  ASSERT_TRUE(write_copy(data.path(), "zarnholt-workspaces", std::string("second")));
  EXPECT_EQ(read_copies(data.path()), (std::map<std::string, std::string>{
                                          {"zarn-zoom", "{\"state\":{\"zoom\":1.2}}"}, {"zarnholt-workspaces", "second"}}));
  ASSERT_TRUE(write_copy(data.path(), "zarn-zoom", std::nullopt));
  ASSERT_TRUE(write_copy(data.path(), "zarn-zoom", std::nullopt));  // already gone
  EXPECT_EQ(read_copies(data.path()), (std::map<std::string, std::string>{{"zarnholt-workspaces", "second"}}));
  // Nothing but the copies is left in the folder.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(data.path() / "stores")) ++files;
  // The count takes in every entry of the folder, so a temporary left over from a replaced or
  // removed copy would fail it, although read_copies would not report such a file.
  EXPECT_EQ(files, 1u);
}

// Both refusals, a key that is no file name and a text one byte over kMaxCopyBytes, must come
// before the old copy is touched, so "old" is still what a read returns.
TEST(StoreCopies, RefusedWritesChangeNothing) {
  TempDir data;
  ASSERT_TRUE(write_copy(data.path(), "zarn-zoom", std::string("old")));
  auto bad_key = write_copy(data.path(), "../zarn-zoom", std::string("new"));
  ASSERT_FALSE(bad_key);
  EXPECT_EQ(bad_key.error(), "not a store key: ../zarn-zoom");
  EXPECT_FALSE(write_copy(data.path(), "zarn-zoom", std::string(kMaxCopyBytes + 1, 'x')));
  EXPECT_EQ(read_copies(data.path()), (std::map<std::string, std::string>{{"zarn-zoom", "old"}}));
}

// Each planted entry but the first breaks one condition: the .json ending, a valid key before it,
// or being a regular file. The key is the file name without .json, so zarn-zoom.json is read as
// zarn-zoom.
TEST(StoreCopies, AReadTakesOnlyCopies) {
  TempDir data;
  auto stores = data.path() / "stores";
  put(stores / "zarn-zoom.json", "zoom");
  put(stores / "notes.txt", "not a copy");
  put(stores / "Bad Key.json", "not a key");
  put(stores / ".zarn-zoom.json.tmp", "a temporary");
  fs::create_directories(stores / "zarn-dir.json");
  EXPECT_EQ(read_copies(data.path()), (std::map<std::string, std::string>{{"zarn-zoom", "zoom"}}));
  TempDir empty;
  // Before the first write there are no copies to read; that gives an empty map and not an error.
  EXPECT_TRUE(read_copies(empty.path()).empty());
}

}  // namespace
