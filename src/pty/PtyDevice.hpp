// The terminal device: a pseudo-terminal pair of a given size. The master side
// is non-blocking (the reader polls it, the writer never blocks the caller)
// and every descriptor is close-on-exec, so a child started elsewhere in the
// program never holds a terminal open.
//
// PtyMaster is the seam tests use to make the device fail (a rejected resize,
// a read error other than the end of output).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "base/process/UniqueFd.hpp"

namespace zarn::pty {

struct PtySize {
  std::uint16_t rows = 30;
  std::uint16_t cols = 100;
};

class PtyMaster {
 public:
  virtual ~PtyMaster() = default;
  // The descriptor the reader polls and reads.
  virtual int fd() const = 0;
  // read(2) semantics: bytes read, 0 at end, -1 with errno.
  virtual ssize_t read(std::span<std::uint8_t> into) = 0;
  virtual ssize_t write(std::span<const std::uint8_t> bytes) = 0;
  // Failure: the OS error text.
  virtual std::expected<void, std::string> resize(PtySize size) = 0;
};

struct PtyPair {
  std::shared_ptr<PtyMaster> master;
  process::UniqueFd slave;
};

// Opens a pair of the given size (pixel sizes 0); failure: errno.
std::expected<PtyPair, int> open_pty(PtySize size);

// The real master over a descriptor (owned).
std::shared_ptr<PtyMaster> make_pty_master(process::UniqueFd fd);

}  // namespace zarn::pty
