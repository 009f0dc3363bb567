#include "pty/Utf8.hpp"

#include <cstring>

namespace zarn::pty {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the valid sequence starting at bytes[i], or 0 when the bytes there
// are invalid; `bad` is then the length of the maximal subpart to replace.
std::size_t valid_sequence(std::span<const std::uint8_t> bytes, std::size_t i, std::size_t& bad) {
  const std::uint8_t lead = bytes[i];
  std::size_t need;
  std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  std::size_t n = 1;
  for (; n < need; ++n) {
    if (i + n >= bytes.size()) break;
    std::uint8_t next = bytes[i + n];
    std::uint8_t lo = n == 1 ? low : 0x80, hi = n == 1 ? high : 0xBF;
    if (next < lo || next > hi) break;
  }
  if (n == need) return need;
  bad = n;
  return 0;
}

template <class Sink>
void decode(std::span<const std::uint8_t> bytes, Sink&& sink) {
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
    std::size_t bad = 0;
    std::size_t length = valid_sequence(bytes, i, bad);
    if (length) {
      sink.raw(reinterpret_cast<const char*>(bytes.data() + i), length);
      i += length;
    } else {
      sink.raw(kReplacement, 3);
      i += bad;
    }
  }
}

struct TextSink {
  std::string& out;
  void ascii(const std::uint8_t* p, std::size_t n) { out.append(reinterpret_cast<const char*>(p), n); }
  void raw(const char* p, std::size_t n) { out.append(p, n); }
};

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
  std::string out;
  out.reserve(bytes.size());
  decode(bytes, TextSink{out});
  return out;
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
