/*
 * Opens pseudo-terminal pairs and wraps the master side in a PtyMaster that forwards to the system
 * calls. open_pty creates the master, unlocks and opens its other side, sets the size and returns
 * both. On an early return the UniqueFd owners close what was opened, after errno has been copied
 * into the result.
 */
#include "pty/PtyDevice.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/process/OsError.hpp"

namespace zarn::pty {
namespace {

class RealMaster final : public PtyMaster {
 public:
  explicit RealMaster(process::UniqueFd fd) : fd_(std::move(fd)) {}
  int fd() const override { return fd_.get(); }
  ssize_t read(std::span<std::uint8_t> into) override { return ::read(fd_.get(), into.data(), into.size()); }
  ssize_t write(std::span<const std::uint8_t> bytes) override { return ::write(fd_.get(), bytes.data(), bytes.size()); }
  std::expected<void, std::string> resize(PtySize size) override {
    winsize ws{size.rows, size.cols, 0, 0};
    if (::ioctl(fd_.get(), TIOCSWINSZ, &ws) < 0) return std::unexpected(process::os_error_text(errno));
    return {};
  }

 private:
  process::UniqueFd fd_;
};

}  // namespace

std::shared_ptr<PtyMaster> make_pty_master(process::UniqueFd fd) { return std::make_shared<RealMaster>(std::move(fd)); }

std::expected<PtyPair, int> open_pty(PtySize size) {
  // O_NOCTTY keeps the terminal from becoming this program's own controlling terminal.
  process::UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!master) return std::unexpected(errno);
  // Both calls must come before the open below, which fails on a side that is still locked.
  if (::grantpt(master.get()) < 0 || ::unlockpt(master.get()) < 0) return std::unexpected(errno);
  char name[128];
  if (::ptsname_r(master.get(), name, sizeof name) != 0) return std::unexpected(errno);
  // Opened without O_NONBLOCK, as a shell expects blocking input and output.
  process::UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return std::unexpected(errno);
  winsize ws{size.rows, size.cols, 0, 0};
  if (::ioctl(master.get(), TIOCSWINSZ, &ws) < 0) return std::unexpected(errno);
  return PtyPair{make_pty_master(std::move(master)), std::move(slave)};
}

}  // namespace zarn::pty
