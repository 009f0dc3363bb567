// Blocks SIGPIPE on this thread while pipe writes run, and takes any SIGPIPE
// they raised off the thread before unblocking, so writing to a child that
// closed its end only returns EPIPE instead of ending the program.
#pragma once
#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace zarn::process {

class SigpipeGuard {
 public:
  SigpipeGuard() { ::pthread_sigmask(SIG_BLOCK, &pipe_only(), &previous_); }
  ~SigpipeGuard() {
    timespec zero{};
    while (::sigtimedwait(&pipe_only(), nullptr, &zero) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  static const sigset_t& pipe_only() {
    static const sigset_t set = [] {
      sigset_t s;
      ::sigemptyset(&s);
      ::sigaddset(&s, SIGPIPE);
      return s;
    }();
    return set;
  }
  sigset_t previous_;
};

}  // namespace zarn::process
