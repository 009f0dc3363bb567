// Reading one of an adapter's outputs (standard output, standard error, or
// its TCP connection) so that the adapter's own end always ends the reading.
// A pipe normally reports its end when the adapter exits, but a grandchild
// that inherited it (a debuggee, a helper) could keep it open without limit,
// and the session would never end. So the reader also watches the adapter's
// pidfd: once the adapter has ended, the output is drained while bytes keep
// coming, and a short quiet spell (or the drain's time limit) counts as the
// end. What the adapter left running is not killed: only dap_stop and the
// exit teardown kill.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>

#include "debugger/AdapterProcess.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::debugger {

inline constexpr std::chrono::milliseconds kQuietAfterEnd{500};
inline constexpr std::chrono::milliseconds kDrainAfterEnd{5000};

class AdapterOutput {
 public:
  AdapterOutput(process::UniqueFd fd, std::shared_ptr<AdapterProcess> adapter)
      : fd_(std::move(fd)), adapter_(std::move(adapter)) {}
  AdapterOutput(AdapterOutput&&) = default;
  AdapterOutput& operator=(AdapterOutput&&) = default;

  // Bytes read (more than 0); 0 at the end of the output; -1 on a read
  // error, with errno set.
  ssize_t read(char* into, std::size_t size);

  // Closes the descriptor and lets go of the adapter.
  void close();

 private:
  process::UniqueFd fd_;
  std::shared_ptr<AdapterProcess> adapter_;
  bool adapter_ended_ = false;
  std::chrono::steady_clock::time_point drain_until_;
};

}  // namespace zarn::debugger
