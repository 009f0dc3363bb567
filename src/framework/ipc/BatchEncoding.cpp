#include "framework/ipc/BatchEncoding.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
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

// Every character takes one UTF-16 unit but four-byte ones, which take two.
std::size_t units_of(std::size_t sequence_length) { return sequence_length == 4 ? 2 : 1; }

// How many bytes from `at` are ASCII other than NUL, looked at eight at a
// time: terminal output is mostly such runs, and this is the main thread's
// share of every message that goes to the page.
std::size_t ascii_run(std::string_view text, std::size_t at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  std::size_t end = at;
  for (std::uint64_t word; end + 8 <= text.size(); end += 8) {
    std::memcpy(&word, text.data() + end, 8);
    if ((word & kHighs) || ((word - kOnes) & ~word & kHighs)) break;  // a byte above 0x7F, or a NUL
  }
  while (end < text.size() && static_cast<unsigned char>(text[end]) - 1u < 0x7Fu) ++end;
  return end - at;
}

}  // namespace

std::size_t make_page_safe(std::string& text) {
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t run = ascii_run(text, at);
    units += run;
    at += run;
    if (at == text.size()) break;
    std::size_t n = sequence_length(text, at);
    if (!n) break;
    units += units_of(n);
    at += n;
  }
  if (at == text.size()) return units;  // the usual case: nothing to copy
  std::string fixed(text, 0, at);
  while (at < text.size()) {
    if (auto n = sequence_length(text, at)) {
      fixed.append(text, at, n);
      units += units_of(n);
      at += n;
    } else {
      fixed += kReplacement;
      ++units;
      ++at;
    }
  }
  text = std::move(fixed);
  return units;
}

EncodedBatch encode_batch(Batch& batch) {
  EncodedBatch out;
  out.header.reserve(batch.ids.size() * 14 + 2);
  out.header.push_back('[');
  for (std::size_t i = 0; i < batch.ids.size(); ++i) {
    auto& text = batch.texts[i];
    std::size_t units = i < batch.units.size() ? batch.units[i] : make_page_safe(text);
    bool plain_text = i < batch.kinds.size() && batch.kinds[i] == MessageKind::text && batch.ids[i] != kEventEntryId;
    if (i) out.header += ',';
    fmt::format_to(std::back_inserter(out.header), "[{},{}{}]", batch.ids[i], units, plain_text ? ",1" : "");
    // A batch of one message, a flood's usual case, keeps its text's memory.
    if (batch.ids.size() == 1) out.body = std::move(text);
    else out.body += text;
  }
  out.header.push_back(']');
  return out;
}

}  // namespace zarn::framework
