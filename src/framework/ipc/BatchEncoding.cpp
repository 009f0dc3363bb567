#include "framework/ipc/BatchEncoding.hpp"

#include <fmt/format.h>

#include "base/text/Utf8Sequence.hpp"

namespace zarn::framework {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `at`, or 0 when it is not one
// (a NUL included: the engine would cut the text there).
std::size_t sequence_length(std::string_view text, std::size_t at) {
  if (text[at] == '\0') return 0;
  auto sequence = text::utf8_sequence_at(text, at);
  return sequence.valid ? sequence.length : 0;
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
