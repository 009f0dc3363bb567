// Replacing a file through a temporary beside it: the new file's
// permissions, a name at the length limit, a refused replacement, a failed
// write and the caller's last check before the rename. Whatever fails, the old file is whole and no temporary is
// left in the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/files/ReplaceFile.hpp"
#include "support/ScratchDir.hpp"

namespace zarn::files {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, which matches neither "old" nor "new", so
// a lost target fails the comparison.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

mode_t mode_of(const fs::path& file) {
  // Zeroed first, so a file that is not there gives mode 0, which no row expects.
  struct stat info {};
  ::stat(file.c_str(), &info);
  // Keeps the permission bits with setuid, setgid and sticky, and drops the file type.
  return info.st_mode & 07777;
}

TEST(ReplaceFile, OldOrNewFileWholeAndNothingLeftBeside) {
  // Fixed for the whole test, so that a new file's expected mode does not depend on the caller's
  // umask: 0666 without 022 is 0644.
  const mode_t umask_now = ::umask(022);
  struct Row {
    const char* why;
    // One row uses 255 bytes, the usual limit of a Linux file name, where a temporary named by
    // adding to the target's name could not be created.
    std::string name;
    bool old_file;
    ReplaceOptions options;
    ContentWriter write;  // null: writes "new"
    // Empty when the replacement should succeed. It also decides which content must be left: "old"
    // after a failure, "new" otherwise.
    std::optional<ReplaceFailure> failure;
    mode_t mode;  // of the file left
  } rows[] = {
      {"an old file's permissions stay", "f", true, {}, nullptr, std::nullopt, 0640},
      {"a new file: 0666 less the umask", "f", false, {}, nullptr, std::nullopt, 0644},
      {"given permissions win", "f", true, {.mode = 0755}, nullptr, std::nullopt, 0755},
      {"a name of the longest length", std::string(255, 'n'), true, {}, nullptr, std::nullopt, 0640},
      {"kept when told not to replace", "f", true, {.keep_existing = true}, nullptr,
       ReplaceFailure{ReplaceStep::Rename, EEXIST}, 0640},
      {"a failed write", "f", true, {}, [](int) { return ENOSPC; }, ReplaceFailure{ReplaceStep::Write, ENOSPC}, 0640},
      {"a writer failing for its own reason", "f", true, {}, [](int) { return -1; },
       ReplaceFailure{ReplaceStep::Write, -1}, 0640},
      {"a last check that lets it go", "f", true, {.last_check = [] { return 0; }}, nullptr, std::nullopt, 0640},
      {"a last check that refuses", "f", true, {.last_check = [] { return 1; }}, nullptr,
       ReplaceFailure{ReplaceStep::Check, 1}, 0640},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    testing::ScratchDir dir;
    auto target = dir / row.name;
    if (row.old_file) {
      // The unnamed stream is flushed and closed at the end of this statement. The mode set next,
      // 0640, differs from the 0644 of a new file, so a lost mode shows.
      std::ofstream(target) << "old";
      ::chmod(target.c_str(), 0640);
    }
    auto done = row.write ? replace_file(target, row.write, row.options) : replace_file(target, "new", row.options);
    EXPECT_EQ(slurp(target), row.failure ? "old" : "new");
    EXPECT_EQ(mode_of(target), row.mode);
    EXPECT_EQ(done.has_value(), !row.failure);
    if (row.failure && !done) {
      EXPECT_EQ(done.error().step, row.failure->step);
      EXPECT_EQ(done.error().error, row.failure->error);
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    // The exact list catches a temporary left behind as well as a target that has vanished.
    EXPECT_EQ(names, std::vector<std::string>{row.name}) << "only the file itself is in the folder";
  }
  ::umask(umask_now);
}

TEST(ReplaceFile, ATemporaryThatCannotBeMadeLeavesTheOldFile) {
  testing::ScratchDir dir;
  std::ofstream(dir / "plain") << "x";
  // "plain" is a file used as a folder, so making the temporary already fails with ENOTDIR, before
  // anything is written.
  auto done = replace_file(dir / "plain" / "f", "new");
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().step, ReplaceStep::Create);
  EXPECT_EQ(done.error().error, ENOTDIR);
  EXPECT_EQ(slurp(dir / "plain"), "x");
}

}  // namespace
}  // namespace zarn::files
