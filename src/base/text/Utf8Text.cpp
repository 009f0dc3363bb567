/*
 * Walks byte strings one UTF-8 sequence at a time to repair, check or trim them. The loops take
 * the length and validity at their position from the shared sequence table and move on by that
 * length, which is at least 1, so they end on any input. Trimming decodes a sequence only after
 * the table has called it valid, and returns a view into the caller's bytes, not a copy.
 */
#include "base/text/Utf8Text.hpp"

#include <algorithm>

#include "base/text/Utf8Sequence.hpp"

namespace zarn::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

using Sequence = Utf8Sequence;

Sequence sequence_at(std::string_view bytes, std::size_t at) { return utf8_sequence_at(bytes, at); }

// Strips the length marker from the lead byte and joins six bits from each continuation byte.
// Nothing is checked here, so the sequence must already be valid. E2 80 83 gives 2 << 12 | 0 << 6
// | 3 = U+2003.
char32_t code_point(std::string_view text, std::size_t at, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Whether `sequence` at `at` is a valid white space character.
bool is_white_at(std::string_view text, std::size_t at, Sequence sequence) {
  return sequence.valid && is_white_space(code_point(text, at, sequence.length));
}

}  // namespace

std::string decode_lossy_utf8(std::string_view bytes) {
  std::string out;
  // Only a starting size: one invalid byte grows into the three bytes of U+FFFD.
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    Sequence sequence = sequence_at(bytes, at);
    if (sequence.valid) out.append(bytes.substr(at, sequence.length));
    else out.append(kReplacement);
    at += sequence.length;
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    Sequence sequence = sequence_at(bytes, at);
    if (!sequence.valid) return false;
    at += sequence.length;
  }
  return true;
}

// Judges by the lead byte alone, so `at` must lie inside the text and on the start of a character;
// a continuation byte such as 0x80 would count as length 2.
std::size_t code_point_length(std::string_view text, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - at);
}

std::string_view trim_white_end(std::string_view text) {
  while (!text.empty()) {
    // Step back to the last character's lead byte; it must end the text.
    std::size_t lead = text.size() - 1;
    while (lead > 0 && text.size() - lead < 4 && is_continuation(text[lead])) --lead;
    Sequence sequence = sequence_at(text, lead);
    // A valid sequence that stops short of the end has stray bytes after it. For a space followed
    // by 0x80 the step back lands on the space, whose length 1 does not reach the end; without
    // this test the stray byte would be cut off as white space.
    if (lead + sequence.length != text.size() || !is_white_at(text, lead, sequence)) break;
    text.remove_suffix(sequence.length);
  }
  return text;
}

std::string_view trim_white(std::string_view text) {
  text = trim_white_end(text);
  while (!text.empty()) {
    Sequence sequence = sequence_at(text, 0);
    if (!is_white_at(text, 0, sequence)) break;
    text.remove_prefix(sequence.length);
  }
  return text;
}

}  // namespace zarn::text
