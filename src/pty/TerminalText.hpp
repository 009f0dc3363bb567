// The byte-to-text steps of the terminal output: where a batch may end so no
// character is split between two messages, and the lossy decoding that turns
// any bytes into valid UTF-8 (each maximal invalid subpart becomes one U+FFFD,
// the rule the page's TextDecoder follows too).
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace zarn::pty {

// How many leading bytes of `bytes` form whole characters: an unfinished
// character at the end (at most 3 bytes) is held back. Only the last four
// bytes are looked at, so invalid bytes are never held back.
std::size_t complete_prefix_length(std::span<const std::uint8_t> bytes);

// `bytes` as valid UTF-8 text, invalid sequences replaced by U+FFFD.
std::string decode_lossy(std::span<const std::uint8_t> bytes);

// Appends `bytes` to `out` as terminal text for the page: decoded lossily and
// without NUL bytes, which a terminal shows as nothing and the page's
// transport cannot carry. One pass; this is the terminal's hot path.
void append_terminal_text(std::span<const std::uint8_t> bytes, std::string& out);

}  // namespace zarn::pty
