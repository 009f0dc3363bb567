#include "framework/ipc/BatchEncoding.hpp"

#include <fmt/format.h>

namespace zarn::framework {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `at`, or 0 when it is not one.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead == 0) return 0;
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

void make_page_safe(std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && sequence_length(text, at)) at += sequence_length(text, at);
  if (at == text.size()) return;  // the usual case: nothing to copy
  std::string fixed(text, 0, at);
  while (at < text.size()) {
    if (auto n = sequence_length(text, at)) {
      fixed.append(text, at, n);
      at += n;
    } else {
      fixed += kReplacement;
      ++at;
    }
  }
  text = std::move(fixed);
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;  // every character starts one unit
    if (c >= 0xF0) ++units;           // and four-byte ones take a second
  }
  return units;
}

EncodedBatch encode_batch(Batch& batch) {
  EncodedBatch out;
  out.header.reserve(batch.ids.size() * 12 + 2);
  out.header.push_back('[');
  for (std::size_t i = 0; i < batch.ids.size(); ++i) {
    auto& text = batch.texts[i];
    make_page_safe(text);
    if (i) out.header += ',';
    out.header += fmt::format("[{},{}]", batch.ids[i], utf16_length(text));
    out.body += text;
  }
  out.header.push_back(']');
  return out;
}

}  // namespace zarn::framework
