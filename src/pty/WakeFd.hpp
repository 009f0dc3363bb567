// An eventfd the session's I/O thread polls next to the terminal, so a kill,
// a pause, a resume or queued input wakes it at once instead of waiting for
// the shell's next output (which may never come).
#pragma once
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "base/process/UniqueFd.hpp"

namespace zarn::pty {

class WakeFd {
 public:
  WakeFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  bool valid() const { return static_cast<bool>(fd_); }
  int fd() const { return fd_.get(); }
  void signal() const {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd_.get(), &one, sizeof one);
  }
  void drain() const {
    std::uint64_t count;
    [[maybe_unused]] auto n = ::read(fd_.get(), &count, sizeof count);
  }

 private:
  process::UniqueFd fd_;
};

}  // namespace zarn::pty
