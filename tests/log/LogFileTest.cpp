// The log file's whole-lines guarantee on its own: opening cuts off the
// unfinished line a killed process left, a line that finds no room is cut
// off again, and a new day's file appears with its first line in it (or
// takes the line when another process made the file first).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "log/LogFile.hpp"
#include "support/ProcFs.hpp"

namespace {

using zarn::testing::read_text;
using zarn::testing::TempDir;

TEST(LogFile, OpeningCutsOffAnUnfinishedLastLine) {
  struct Case {
    const char* why;
    std::string before, after;
  };
  const std::string long_tail(200'000, 'x');  // longer than one read of the tail
  const Case cases[] = {
      {"whole lines stay", "one\ntwo\n", "one\ntwo\n"},
      {"an empty file stays", "", ""},
      {"a torn last line goes", "one\ntwo\nthr", "one\ntwo\n"},
      {"a torn line longer than one read goes", "one\n" + long_tail, "one\n"},
      {"a file of one torn line is emptied", long_tail, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir tmp;
    auto path = tmp.write("zarn.log", c.before);
    int fd = zarn::log::open_log_file(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_text(path), c.after);
    EXPECT_TRUE(zarn::log::append_line(fd, "next\n"));
    ::close(fd);
    EXPECT_EQ(read_text(path), c.after + "next\n");
  }
}

// A file size limit stands in for a full disk: the write stops partway.
TEST(LogFile, ALineThatFindsNoRoomIsCutOffAgain) {
  TempDir tmp;
  auto path = tmp.write("zarn.log", "old line\n");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int fd = zarn::log::open_log_file(path);
    bool fits = zarn::log::append_line(fd, "short\n");
    bool too_long = zarn::log::append_line(fd, std::string(5000, 'y') + "\n");
    ::_exit(fd >= 0 && fits && !too_long ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the short line failed or the long one reported success";
  EXPECT_EQ(read_text(path), "old line\nshort\n");
}

TEST(LogFile, ANewFileAppearsWithItsFirstLine) {
  TempDir tmp;
  auto path = tmp.path() / "zarn.log.2026-12-15";
  int fd = zarn::log::create_log_file(path, "first\n");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(read_text(path), "first\n");
  EXPECT_TRUE(zarn::log::append_line(fd, "second\n"));
  // Another process starting the same day's file joins this one.
  int other = zarn::log::create_log_file(path, "from another\n");
  ASSERT_GE(other, 0);
  EXPECT_TRUE(zarn::log::append_line(fd, "third\n"));
  ::close(fd);
  ::close(other);
  EXPECT_EQ(read_text(path), "first\nsecond\nfrom another\nthird\n");
  // Nothing else was left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(LogFile, ANewFileInAMissingFolderFails) {
  TempDir tmp;
  EXPECT_LT(zarn::log::create_log_file(tmp.path() / "missing" / "zarn.log.2026-12-15", "first\n"), 0);
}

}  // namespace
