// The byte-to-text steps of the terminal output: where a batch may end so no
// character is split between two messages, and the lossy decoding that turns
// any bytes into valid UTF-8 for the scrollback as text (each maximal invalid
// subpart becomes one U+FFFD, the rule the page's TextDecoder follows too).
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

}  // namespace zarn::pty
