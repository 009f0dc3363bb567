// A save that fails part-way (here: the file size limit is reached) must
// leave the old file exactly as it was and no temporary file behind. The
// limit is set in a forked child so the test process keeps its own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "editor/EditorTree.hpp"
#include "editor/FileWriting.hpp"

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

}  // namespace
}  // namespace zarn::testing
