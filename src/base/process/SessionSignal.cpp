/*
 * Walks /proc once and signals the processes that belong to the wanted sessions. Each match is
 * read by session_of twice, before and after its pidfd is opened, because only the open descriptor
 * pins the process. Entries that vanish or cannot be read on the way are skipped and not counted.
 */
#include "base/process/SessionSignal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/process/Pidfd.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::process {
namespace {

// The session id in /proc/<pid>/stat (the fourth field after the command
// name, which may itself hold spaces and parentheses), or -1.
pid_t session_of(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd) return -1;
  char text[1024];
  ssize_t n = ::read(fd.get(), text, sizeof text - 1);
  if (n <= 0) return -1;
  text[n] = '\0';
  // Starts from the last ')', so "7 (a) b) S 1 7 5" still gives session 5.
  const char* rest = std::strrchr(text, ')');
  if (!rest) return -1;
  char state;
  int ppid, pgrp, session;
  if (std::sscanf(rest + 1, " %c %d %d %d", &state, &ppid, &pgrp, &session) != 4) return -1;
  return session;
}

}  // namespace

int signal_session_members(std::span<const pid_t> sessions, int sig) {
  if (sessions.empty()) return 0;
  auto wanted = [&](pid_t session) { return std::find(sessions.begin(), sessions.end(), session) != sessions.end(); };
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  int signalled = 0;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long number = std::strtol(entry->d_name, &end, 10);
    // Names such as "self" are not wholly digits and are passed over.
    if (!end || *end != '\0' || number <= 0) continue;
    auto pid = static_cast<pid_t>(number);
    pid_t session = session_of(pid);
    // A session leader's pid equals its session id.
    if (session == pid || !wanted(session)) continue;
    UniqueFd pidfd(::pidfd_open(pid, 0));
    if (!pidfd || session_of(pid) != session) continue;
    if (::pidfd_send_signal(pidfd.get(), sig, nullptr, 0) == 0) ++signalled;
  }
  ::closedir(proc);
  return signalled;
}

}  // namespace zarn::process
