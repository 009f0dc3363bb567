// One terminal session: a shell on a pseudo-terminal, its input writer, its
// size and its output stream. Shared by the session map, the reader thread and
// the commands working on it; released with its last reference, which closes
// the terminal and hands the shell to the background reaper.
#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "lib/process/Process.hpp"
#include "pty/PtyDevice.hpp"
#include "pty/PtyStream.hpp"
#include "pty/PtyWriter.hpp"
#include "pty/WakeFd.hpp"

namespace zarn::pty {

struct PtySession {
  // Set at creation, never changed.
  std::string id;
  std::shared_ptr<PtyMaster> master;
  std::shared_ptr<WakeFd> wake;
  std::shared_ptr<PtyWriter> writer;
  std::shared_ptr<PtyStream> stream;

  // The session lock guards these.
  std::mutex mutex;
  PtySize size;
  process::Child child;
};

// "id", "cols", "rows", in that order.
struct PtyInfo {
  std::string id;
  std::uint16_t cols;
  std::uint16_t rows;
};

}  // namespace zarn::pty
