// A save that fails part-way (here: the file size limit is reached) must
// leave the old file exactly as it was and no temporary file behind. The
// limit is set in a forked child so the test process keeps its own. And a
// save that checks the file keeps a change another program makes while the
// new text is being written (the child is stopped right there).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <csignal>

#include "editor/EditorTree.hpp"
#include "editor/FileReading.hpp"
#include "editor/FileWriting.hpp"
#include "support/TracedChild.hpp"

namespace zarn::testing {
namespace {

TEST(EditorWriteFailure, TheOldContentSurvivesAFailedSave) {
  EditorTree tree;
  std::string old(4096, 'o');
  put(tree / "a", old);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{8192, 8192};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto result = editor::write_file(tree / "a", std::string(1 << 20, 'n'));
    bool expected = !result && result.error() == tree / "a" + ": File too large (os error 27)";
    ::_exit(expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must fail with the size error";
  EXPECT_EQ(slurp(tree / "a"), old);
  for (const auto& entry : std::filesystem::directory_iterator(tree.root()))
    EXPECT_EQ(entry.path().filename().string().find(".zarn-"), std::string::npos) << entry.path();
}

TEST(EditorWriteFailure, AChangeMadeWhileTheSaveWritesIsKept) {
  EditorTree tree;
  auto read = editor::read_file(tree / "a");
  ASSERT_TRUE(read && read->stamp);
  bool changed = false;
  auto status = run_traced(
      [&] {
        auto saved = editor::write_file_checked(tree / "a", std::string(1 << 20, 'n'), *read->stamp, false);
        return !saved && saved.error() == "changed on disk: " + tree / "a" ? 0 : 1;
      },
      [&](unsigned long nr) {
        // The new text is in the temporary and being flushed: another program writes now.
        if (nr == SYS_fsync && !changed) {
          put(tree / "a", "alpha\nagent\n");
          changed = true;
        }
        return AtCall::Go;
      });
  if (!status) GTEST_SKIP() << "a child cannot be traced here";
  ASSERT_TRUE(changed) << "the save never flushed its text";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << "the save must refuse with the change";
  EXPECT_EQ(slurp(tree / "a"), "alpha\nagent\n");
  for (const auto& entry : std::filesystem::directory_iterator(tree.root()))
    EXPECT_EQ(entry.path().filename().string().find(".zarn-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace zarn::testing
