#include "pty/TerminalText.hpp"

#include <cstring>

#include "base/text/Utf8Sequence.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::pty {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

template <class Sink>
void decode(std::span<const std::uint8_t> bytes, Sink&& sink) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t i = 0;
  const std::size_t size = bytes.size();
  while (i < size) {
    // ASCII runs are the common case: hand them on in one piece.
    std::size_t run = i;
    while (run < size && bytes[run] < 0x80) ++run;
    if (run > i) {
      sink.ascii(bytes.data() + i, run - i);
      i = run;
      continue;
    }
    auto sequence = text::utf8_sequence_at(text, i);
    if (sequence.valid) sink.raw(text.data() + i, sequence.length);
    else sink.raw(kReplacement, 3);
    i += sequence.length;
  }
}

// Copies text as it is but for NUL bytes, into memory sized for the worst
// case (every byte a replacement).
struct TextSink {
  char*& w;
  void ascii(const std::uint8_t* p, std::size_t n) {
    const void* nul = std::memchr(p, 0, n);
    if (!nul) return raw(p, n);
    for (std::size_t k = 0; k < n; ++k)
      if (p[k]) *w++ = static_cast<char>(p[k]);
  }
  void raw(const void* p, std::size_t n) {
    std::memcpy(w, p, n);
    w += n;
  }
};

}  // namespace

std::size_t complete_prefix_length(std::span<const std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  const std::size_t examined = size < 4 ? size : 4;
  for (std::size_t back = 1; back <= examined; ++back) {
    std::uint8_t byte = bytes[size - back];
    if (byte >= 0x80 && byte <= 0xBF) continue;  // a continuation byte
    if (byte < 0x80) return size;
    std::size_t need = byte <= 0xDF ? 2 : byte <= 0xEF ? 3 : 4;
    return back < need ? size - back : size;
  }
  return size;  // only continuation bytes: nothing to wait for
}

std::string decode_lossy(std::span<const std::uint8_t> bytes) {
  return text::decode_lossy_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void append_terminal_text(std::span<const std::uint8_t> bytes, std::string& out) {
  const std::size_t kept = out.size();
  out.resize_and_overwrite(kept + bytes.size() * 3, [&](char* base, std::size_t) {
    char* w = base + kept;
    decode(bytes, TextSink{w});
    return static_cast<std::size_t>(w - base);
  });
}

}  // namespace zarn::pty
