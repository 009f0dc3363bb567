// Replacing the program file: a crash part-way leaves the old program
// whole and runnable, and the next install clears what the crash left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/Eventually.hpp"
#include "support/ScratchDir.hpp"
#include "updater/Installer.hpp"

namespace zarn::updater {
namespace {

// Runs the installer against a small shell script that stands in for the program, and judges the
// result by running that script and listing its folder. The crash test starts a separate probe
// process, waits for its marker file and kills it mid-install, then installs again in this
// process. The other test aims at a folder that cannot exist and checks the error text.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string output_of(const std::filesystem::path& program) {
  std::string out;
  if (FILE* p = ::popen(("'" + program.string() + "'").c_str(), "r")) {
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

class InstallerTest : public ::testing::Test {
 protected:
  testing::ScratchDir scratch;
  std::filesystem::path program = scratch / "zarn";
  void SetUp() override {
    std::ofstream(program) << "#!/bin/sh\necho old\n";
    std::filesystem::permissions(program, std::filesystem::perms(0755));
  }
  // Lists whatever stands beside the program; an empty list means an install left no staging file.
  std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(scratch.path()))
      if (entry.path() != program) names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(InstallerTest, AKillDuringTheInstallLeavesTheOldProgramRunnable) {
  // The marker lies next to the scratch folder, not in it, so leftovers() does not count it.
  auto marker = scratch.path().parent_path() / (scratch.path().filename().string() + ".marker");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(ZARN_INSTALL_PROBE, ZARN_INSTALL_PROBE, program.c_str(), marker.c_str(), nullptr);
    ::_exit(127);
  }
  // The probe creates the marker from its progress callback and then pauses for good, so the kill
  // lands after the first piece and before the install can finish.
  bool reached = testing::eventually([&] { return std::filesystem::exists(marker); }, std::chrono::seconds(20));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Removed before the assertion, which may end the test early; ScratchDir would not clear a file
  // outside its folder.
  std::filesystem::remove(marker);
  ASSERT_TRUE(reached) << "the probe never wrote its first piece";

  EXPECT_EQ(output_of(program), "old\n") << "the old program still runs";
  auto left = leftovers();
  ASSERT_EQ(left.size(), 1u) << "the half-written file is beside the program, not in its place";
  EXPECT_TRUE(left[0].starts_with(staging_prefix(program)));

  ASSERT_TRUE(replace_executable(program, "#!/bin/sh\necho new\n"));
  EXPECT_EQ(output_of(program), "new\n");
  EXPECT_TRUE(leftovers().empty()) << "the next install removed what the crash left";
}

TEST_F(InstallerTest, AFolderThatCannotBeWrittenIsNamed) {
  // Root may write anywhere, so the folder is one that cannot exist.
  std::ofstream(scratch / "plain-file") << "x";
  // The parent is a regular file, so nothing can be created below it, even by root.
  auto target = scratch / "plain-file" / "zarn";
  auto done = replace_executable(target, "new");
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "cannot install update: " + (scratch / "plain-file").string() + " is not writable");
  EXPECT_EQ(read_file(program), "#!/bin/sh\necho old\n");
}

}  // namespace
}  // namespace zarn::updater
