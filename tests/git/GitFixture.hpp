// Real git repositories for the git command tests: a temporary folder, a git
// configuration of the test's own (never the user's), and one fixture
// repository holding every kind of change the git panel shows.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "support/ScratchDir.hpp"

namespace zarn::testing {

using TempFolder = ScratchDir;

// Points git at a configuration file in `folder` (user, default branch, no
// system file). Call before any thread starts: it sets the environment.
void use_test_git_config(const std::filesystem::path& folder);

// Runs git in `dir`; throws with git's error output when it fails.
std::string git_in(const std::filesystem::path& dir, const std::vector<std::string>& args);

void write_text(const std::filesystem::path& file, const std::string& text);
std::string read_text(const std::filesystem::path& file);

// The fixture: one commit, then
//   staged.txt   modified and staged          ("M ")
//   tracked.txt  modified, not staged         (" M")
//   gone.txt     deleted, not staged          (" D")
//   old name.txt renamed to new name.txt      ("R ")
//   a b.txt      modified (a space)           (" M")
//   café.txt     modified (non-ASCII)         (" M")
//   sub/inner.txt modified in a subfolder     (" M")
//   untracked.txt, sub/new.txt, "*"           ("??")
void build_fixture_repo(const std::filesystem::path& dir);

// The committed content of every tracked file of the fixture.
inline const std::string kCommitted = "committed\n";
inline const std::string kChanged = "committed\nchanged\n";

}  // namespace zarn::testing
