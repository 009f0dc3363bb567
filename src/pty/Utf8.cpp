#include "pty/Utf8.hpp"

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

// Writes straight into memory sized for the worst case (every byte a
// six-byte escape), so the hot loop never checks a string's capacity.
struct JsonSink {
  char*& w;
  void ascii(const std::uint8_t* p, std::size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t plain = 0;
    for (std::size_t k = 0; k < n; ++k) {
      std::uint8_t c = p[k];
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      copy(p + plain, k - plain);
      plain = k + 1;
      *w++ = '\\';
      switch (c) {
        case '"': *w++ = '"'; break;
        case '\\': *w++ = '\\'; break;
        case '\b': *w++ = 'b'; break;
        case '\f': *w++ = 'f'; break;
        case '\n': *w++ = 'n'; break;
        case '\r': *w++ = 'r'; break;
        case '\t': *w++ = 't'; break;
        default:
          w[0] = 'u', w[1] = '0', w[2] = '0', w[3] = kHex[c >> 4], w[4] = kHex[c & 0xF];
          w += 5;
      }
    }
    copy(p + plain, n - plain);
  }
  void raw(const char* p, std::size_t n) { copy(p, n); }
  void copy(const void* p, std::size_t n) {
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

void append_json_string_lossy(std::span<const std::uint8_t> bytes, std::string& out) {
  // An invalid byte becomes three bytes of replacement, an escape six.
  const std::size_t kept = out.size();
  out.resize_and_overwrite(kept + 2 + bytes.size() * 6, [&](char* base, std::size_t) {
    char* w = base + kept;
    *w++ = '"';
    decode(bytes, JsonSink{w});
    *w++ = '"';
    return static_cast<std::size_t>(w - base);
  });
}

}  // namespace zarn::pty
