// One terminal session: a shell on a pseudo-terminal, its input writer, its
// size and its output stream. Shared by the session map, the reader thread and
// the commands working on it; released with its last reference, which closes
// the terminal and hands the shell to the background reaper.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "base/process/Process.hpp"
#include "pty/PtyDevice.hpp"
#include "pty/PtyStream.hpp"
#include "pty/PtyWriter.hpp"
#include "pty/WakeFd.hpp"

namespace zarn::pty {

struct PtySession {
  // Set at creation, never changed.
  std::string id;
  std::string program;  // base name of the program started, e.g. "bash"
  std::shared_ptr<PtyMaster> master;
  std::shared_ptr<WakeFd> wake;
  std::shared_ptr<PtyWriter> writer;
  std::shared_ptr<PtyStream> stream;
  // How often the reader's poll returned; lets tests see that it does not spin.
  std::atomic<std::uint64_t> reader_wakeups{0};

  // The session lock guards these.
  std::mutex mutex;
  PtySize size;
  process::Child child;
};

// "id", "cols", "rows", "program", in that order. `program` says which shell
// really runs: a requested "pwsh" or "wsl" may have fallen back to $SHELL.
struct PtyInfo {
  std::string id;
  std::uint16_t cols;
  std::uint16_t rows;
  std::string program;
};

}  // namespace zarn::pty
