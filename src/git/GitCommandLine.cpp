/*
 * Builds argument vectors for git and for the CMake probe without starting anything. A WSL
 * location gets the wsl.exe prefix in front, and the rest of the git command is the same as on the
 * host. Each argument stays an element of its own, so spaces in paths need no quoting here.
 */
#include "git/GitCommandLine.hpp"

namespace zarn::git {

namespace {

std::vector<std::string> wsl_prefix(const PaneLocation& location) {
  std::vector<std::string> argv{"wsl.exe"};
  if (location.distro) {
    argv.emplace_back("-d");
    argv.push_back(*location.distro);  // also when empty
  }
  // --exec runs the program without a shell, so the arguments are not expanded by one.
  argv.emplace_back("--exec");
  return argv;
}

}  // namespace

std::vector<std::string> git_command_line(const PaneLocation& location, const std::vector<std::string>& args) {
  std::vector<std::string> argv = location.wsl() ? wsl_prefix(location) : std::vector<std::string>{};
  argv.insert(argv.end(), {"git", "-C", location.path});
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::string literal_pathspec(std::string_view path) {
  if (path.empty()) return {};
  std::string spec = path.front() == '/' ? ":(literal)" : ":(top,literal)";
  spec.append(path);
  return spec;
}

std::vector<std::string> literal_pathspecs(const std::vector<std::string>& paths) {
  std::vector<std::string> specs;
  specs.reserve(paths.size());
  for (const auto& path : paths) specs.push_back(literal_pathspec(path));
  return specs;
}

// "/srv/app//" gives "/srv/app/CMakeLists.txt", and "/" gives "/CMakeLists.txt" with a single
// slash.
std::string wsl_cmake_file(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string file(path);
  file += "/CMakeLists.txt";
  return file;
}

// Adds the wsl.exe prefix without testing the location, so the caller must have checked wsl()
// first.
std::vector<std::string> wsl_cmake_probe(const PaneLocation& location) {
  auto argv = wsl_prefix(location);
  argv.insert(argv.end(), {"test", "-f", wsl_cmake_file(location.path)});
  return argv;
}

}  // namespace zarn::git
