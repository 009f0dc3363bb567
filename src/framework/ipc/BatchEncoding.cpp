#include "framework/ipc/BatchEncoding.hpp"

#include <fmt/format.h>

#include <iterator>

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
  out.header.reserve(batch.ids.size() * 14 + 2);
  out.header.push_back('[');
  for (std::size_t i = 0; i < batch.ids.size(); ++i) {
    auto& text = batch.texts[i];
    make_page_safe(text);
    bool plain_text = i < batch.kinds.size() && batch.kinds[i] == MessageKind::text && batch.ids[i] != kEventEntryId;
    if (i) out.header += ',';
    fmt::format_to(std::back_inserter(out.header), "[{},{}{}]", batch.ids[i], utf16_length(text), plain_text ? ",1" : "");
    // A batch of one message, a flood's usual case, keeps its text's memory.
    if (batch.ids.size() == 1) out.body = std::move(text);
    else out.body += text;
  }
  out.header.push_back(']');
  return out;
}

}  // namespace zarn::framework
