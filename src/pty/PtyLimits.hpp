// The sizes and times of the terminal output path.
#pragma once
#include <chrono>
#include <cstddef>

namespace zarn::pty {

inline constexpr std::size_t kReadSize = 8192;              // one read of the terminal
inline constexpr std::size_t kScrollbackReserve = 8192;     // room at creation
inline constexpr std::size_t kScrollbackLimit = 262144;     // above this the scrollback is cut...
inline constexpr std::size_t kScrollbackKeep = 196608;      // ...to its newest bytes
inline constexpr std::size_t kDetachedLimit = 524288;       // newest pending bytes kept with no channel
// The most one message carries. A flusher that fell behind sends its backlog
// as several messages, one per window, instead of one huge one, which would
// cost the page a long stall and the encoder far more per byte; a detached
// backlog still fits in one. At one message per window this caps a session
// at 200 MiB/s, above what a terminal gives even for escape-heavy output.
inline constexpr std::size_t kBatchLimit = 2 * kDetachedLimit;
// A page that falls behind holds the program back, as a slow terminal does:
// the flusher waits while its channel holds more than this untaken (two full
// messages, so a page that keeps up never makes it wait)...
inline constexpr std::size_t kChannelBacklogLimit = 2 * kBatchLimit;
// ...and the reader stops reading while this much waits for the flusher, so
// the program blocks on a full terminal instead of filling memory.
inline constexpr std::size_t kPendingLimit = 1048576;
// At most one message per session in this time; output after a quiet window
// goes at once.
inline constexpr auto kBatchWindow = std::chrono::milliseconds(5);

inline constexpr const char* kLogTarget = "zarnholt::pty";

}  // namespace zarn::pty
