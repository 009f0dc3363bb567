// The byte sink towards an adapter: the write end of its standard input, or
// one descriptor of its TCP connection. Writes run on the window's main
// thread, so they are bounded: an adapter that stops reading makes a write
// fail with "write timed out" instead of freezing the window, and a dead
// adapter gives the broken-pipe error instead of a signal that would end the
// program.
#pragma once
#include <chrono>
#include <expected>
#include <string_view>

#include "debugger/DebuggerError.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::debugger {

class AdapterWriter {
 public:
  enum class Kind { Pipe, Socket };

  // Makes `fd` non-blocking (on a socket this is shared with the reader's
  // duplicate, which waits with poll anyway).
  AdapterWriter(process::UniqueFd fd, Kind kind, std::chrono::milliseconds limit);

  // "Content-Length: N\r\n\r\n" and `body`, whole, within the time limit.
  // A frame cut short by the time limit leaves the adapter's input out of
  // step, so every later frame fails the same way.
  std::expected<void, DebuggerError> write_frame(std::string_view body);

 private:
  // Writes what the descriptor takes now: bytes written, or -1 with errno.
  long write_some(std::string_view bytes);

  process::UniqueFd fd_;
  Kind kind_;
  std::chrono::milliseconds limit_;
  bool out_of_step_ = false;
};

}  // namespace zarn::debugger
