/*
 * Finds where output can be cut between characters by stepping back from its end to the last lead
 * byte, and decodes bytes to text.
 */
#include "pty/TerminalText.hpp"

#include "base/text/Utf8Text.hpp"

namespace zarn::pty {

std::size_t complete_prefix_length(std::span<const std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  const std::size_t examined = size < 4 ? size : 4;
  for (std::size_t back = 1; back <= examined; ++back) {
    std::uint8_t byte = bytes[size - back];
    if (byte >= 0x80 && byte <= 0xBF) continue;  // a continuation byte
    if (byte < 0x80) return size;
    std::size_t need = byte <= 0xDF ? 2 : byte <= 0xEF ? 3 : 4;
    // For a final E2 82, back is 2 and need is 3, so both bytes are held back.
    return back < need ? size - back : size;
  }
  return size;  // only continuation bytes: nothing to wait for
}

std::string decode_lossy(std::span<const std::uint8_t> bytes) {
  return text::decode_lossy_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace zarn::pty
