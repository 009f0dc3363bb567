/*
 * Builds throwaway git repositories by running the real git program, and gives the whole test
 * binary a git configuration of its own. The global environment registered at the end writes that
 * configuration before the first test, so the commits made here have an identity and a known
 * default branch. The fixture builder then alternates git_in and write_text, because what git
 * reports depends on which edits come before and after each add.
 */
#include "git/GitFixture.hpp"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "base/process/Process.hpp"

namespace zarn::testing {

void use_test_git_config(const std::filesystem::path& folder) {
  auto config = folder / "gitconfig";
  write_text(config,
             "[user]\n\tname = Test User\n\temail = test@example.invalid\n"
             "[init]\n\tdefaultBranch = main\n"
             "[pull]\n\trebase = false\n"
             "[advice]\n\tdetachedHead = false\n");
  ::setenv("GIT_CONFIG_GLOBAL", config.c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
}

// args must hold at least one element, because the failure text names args.front(). The returned
// output keeps git's trailing newline.
std::string git_in(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  process::SpawnOptions options;
  options.argv = {"git", "-C", dir.string()};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  auto run = process::run_capture(options);
  if (!run) throw std::runtime_error("git did not start: " + run.error().message());
  if (!run->status.success()) throw std::runtime_error("git " + args.front() + " failed: " + run->err);
  return run->out;
}

void write_text(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void build_fixture_repo(const std::filesystem::path& dir) {
  git_in(dir, {"init", "-q"});
  for (const char* name : {"staged.txt", "tracked.txt", "gone.txt", "old name.txt", "a b.txt", "café.txt",
                           "sub/inner.txt"})
    write_text(dir / name, kCommitted);
  git_in(dir, {"add", "-A"});
  git_in(dir, {"commit", "-q", "-m", "first commit"});

  // Only staged.txt is added after its edit; the edits below stay unstaged because no add follows
  // them.
  write_text(dir / "staged.txt", kChanged);
  git_in(dir, {"add", "staged.txt"});
  git_in(dir, {"mv", "old name.txt", "new name.txt"});
  for (const char* name : {"tracked.txt", "a b.txt", "café.txt", "sub/inner.txt"}) write_text(dir / name, kChanged);
  std::filesystem::remove(dir / "gone.txt");
  // The star is a real file name here, which lets tests tell a literal path from a glob.
  for (const char* name : {"untracked.txt", "sub/new.txt", "*"}) write_text(dir / name, "new\n");
}

}  // namespace zarn::testing

namespace {

// The whole binary uses a git configuration of its own; set before any test
// starts a thread.
class GitConfigEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<zarn::testing::TempFolder>();
    zarn::testing::use_test_git_config(folder_->path());
  }
  void TearDown() override { folder_.reset(); }

 private:
  std::unique_ptr<zarn::testing::TempFolder> folder_;
};

// GoogleTest takes ownership of the environment, so nothing here deletes it. Registration happens
// during static initialization, ahead of the test run.
[[maybe_unused]] auto* const kGitConfig = ::testing::AddGlobalTestEnvironment(new GitConfigEnvironment);

}  // namespace
