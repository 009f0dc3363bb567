// The argument vectors the workspace tools start, built apart from running
// them so that every command line can be checked without a child process.
//
// File names from the interface are passed as literal pathspecs resolved from
// the repository root: git reports status paths relative to the root even when
// asked from a subfolder, and a plain pathspec is a glob ("*" would match
// every file).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "git/PaneLocation.hpp"

namespace zarn::git {

// Host: git -C <path> args...; WSL: wsl.exe [-d <distro>] --exec git -C <path> args...
std::vector<std::string> git_command_line(const PaneLocation& location, const std::vector<std::string>& args);

// ":(top,literal)<path>" for a relative path, ":(literal)<path>" for an
// absolute one. The empty name stays empty, so git refuses it instead of
// reading it as the whole tree.
std::string literal_pathspec(std::string_view path);
std::vector<std::string> literal_pathspecs(const std::vector<std::string>& paths);

// The file the WSL CMake probe tests: the path without trailing "/" joined
// with "/CMakeLists.txt".
std::string wsl_cmake_file(std::string_view path);
// wsl.exe [-d <distro>] --exec test -f <wsl_cmake_file(path)>
std::vector<std::string> wsl_cmake_probe(const PaneLocation& location);

}  // namespace zarn::git
