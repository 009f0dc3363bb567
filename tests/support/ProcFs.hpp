// Small readers of /proc for tests that check real processes: whether a pid
// still exists, its state, its open descriptors, its threads, and a wait for
// a condition with a time-out (support/Eventually.hpp).
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Eventually.hpp"

namespace zarn::testing {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The one-letter state of a process ('R', 'S', 'Z', ...), or 0 when it is gone.
inline char process_state(pid_t pid) {
  auto stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return 0;
  return stat[close + 2];
}

// Gone from the process table (reaped, not a zombie).
inline bool process_gone(pid_t pid) { return process_state(pid) == 0; }

// A field of /proc/<pid>/stat after the command name, 1 = state.
inline long stat_field(pid_t pid, int index) {
  auto stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 1; i <= index; ++i) rest >> field;
  return std::stol(field);
}

// A "Name:\tvalue" line of /proc/<pid>/status.
inline std::string status_field(pid_t pid, const std::string& name) {
  std::istringstream lines(read_text("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(name + ":", 0) == 0) {
      auto value = line.substr(name.size() + 1);
      return value.substr(value.find_first_not_of(" \t"));
    }
  }
  return {};
}

inline std::set<int> open_fds(pid_t pid) {
  std::set<int> fds;
  for (auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    fds.insert(std::stoi(entry.path().filename().string()));
  }
  return fds;
}

inline std::size_t own_fd_count() { return open_fds(::getpid()).size(); }

inline std::size_t own_thread_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

inline std::size_t own_rss_kib() { return std::stoul(status_field(::getpid(), "VmRSS")); }

// The processes whose parent is this one, and how many of them are zombies.
struct OwnChildren {
  std::vector<pid_t> pids;
  int zombies = 0;
};
inline OwnChildren own_children() {
  OwnChildren out;
  for (auto& entry : std::filesystem::directory_iterator("/proc")) {
    auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto stat = read_text(entry.path() / "stat");
    auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent != ::getpid()) continue;
    out.pids.push_back(std::stoi(name));
    if (state == 'Z') ++out.zombies;
  }
  return out;
}

// A fresh folder under the temp dir, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarn-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, const std::string& text, std::filesystem::perms perms =
                                                                                     std::filesystem::perms::owner_read |
                                                                                     std::filesystem::perms::owner_write) const {
    auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    std::filesystem::permissions(file, perms);
    return file;
  }
  std::filesystem::path write_script(const std::string& name, const std::string& body) const {
    return write(name, "#!/bin/sh\n" + body, std::filesystem::perms::owner_all);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace zarn::testing
