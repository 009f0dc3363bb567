// Shared pieces of the terminal tests: a session map whose terminals the test can
// also write to from the other side, and helpers to find a session's shell.
#pragma once
#include <fcntl.h>
#include <termios.h>

#include <memory>
#include <mutex>

#include "pty/PtySessions.hpp"
#include "support/ProcFs.hpp"

namespace zarn::testing {

// Opens real terminals and keeps a duplicate of each one's other side (the
// shell's side), set to raw mode, so a test can play the program and decide
// exactly where the reader's reads end.
class SlaveKeeper {
 public:
  pty::PtySessions::Opener opener() {
    return [this](pty::PtySize size) -> std::expected<pty::PtyPair, int> {
      auto pair = pty::open_pty(size);
      if (!pair) return pair;
      termios raw{};
      ::tcgetattr(pair->slave.get(), &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(pair->slave.get(), TCSANOW, &raw);
      std::lock_guard lock(mutex_);
      last_.reset(::fcntl(pair->slave.get(), F_DUPFD_CLOEXEC, 3));
      return pair;
    };
  }
  process::UniqueFd take() {
    std::lock_guard lock(mutex_);
    return std::move(last_);
  }

 private:
  std::mutex mutex_;
  process::UniqueFd last_;
};

inline pid_t shell_pid(pty::PtySessions& sessions, const std::string& id) {
  auto session = sessions.find(id);
  if (!session) return -1;
  std::lock_guard lock(session->mutex);
  return session->child.pid();
}

}  // namespace zarn::testing
