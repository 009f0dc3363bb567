// Flushing a folder after a rename: only a folder can be flushed, so a file
// or a missing path is refused rather than taken as flushed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/files/SyncFolder.hpp"

namespace zarn::files {
namespace {

namespace fs = std::filesystem;

TEST(SyncFolder, FlushesFoldersAndRefusesEverythingElse) {
  std::string pattern = (fs::temp_directory_path() / "zarn-sync-folder-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  std::ofstream(root / "file") << "x";
  fs::create_directory(root / "folder");
  fs::create_directory_symlink(root / "folder", root / "link");

  struct Row {
    const char* name;
    bool flushed;
  } rows[] = {
      {"folder", true},
      {"link", true},  // a link to a folder flushes the folder it names
      {"file", false},
      {"missing", false},
  };
  for (const auto& row : rows) EXPECT_EQ(sync_folder(root / row.name), row.flushed) << row.name;
  fs::remove_all(root);
}

}  // namespace
}  // namespace zarn::files
