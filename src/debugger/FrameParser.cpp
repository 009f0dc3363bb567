/*
 * Turns a byte stream cut at arbitrary points into JSON messages. feed appends to one buffer, and
 * next works through it in turn: the rest of an oversized body, then a header block, then the body
 * that header announced. Unfinished work stays in skip_, body_length_ and scan_from_, so next can
 * return none and go on once more bytes are fed. One feed may complete several frames, so next is
 * called until it returns none.
 */
#include "debugger/FrameParser.hpp"

#include <algorithm>

#include "base/text/JsonNesting.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::debugger {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<std::uint64_t> unsigned_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests that value * 10 + digit fits without computing it: after 1844674407370955161 a 5 is
    // accepted and a 6 is not.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::optional<std::uint64_t> content_length(std::string_view block) {
  if (!text::is_valid_utf8(block)) return std::nullopt;
  while (true) {
    auto end = block.find("\r\n");
    auto line = block.substr(0, end);
    auto colon = line.find(':');
    auto name = text::trim_white(line.substr(0, colon));
    if (equals_ignoring_ascii_case(name, "Content-Length")) {
      if (colon == std::string_view::npos) return std::nullopt;
      return unsigned_decimal(text::trim_white(line.substr(colon + 1)));
    }
    if (end == std::string_view::npos) return std::nullopt;
    block.remove_prefix(end + 2);
  }
}

std::optional<json> parse_body(std::string_view body, int max_depth) {
  // Checked on the raw text, before a deeply nested value is built.
  if (text::json_nests_deeper_than(body, static_cast<std::size_t>(max_depth))) return std::nullopt;
  auto value = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

void FrameParser::feed(std::string_view bytes) {
  // Erasing only once half the buffer is consumed moves no more bytes than it removes, so many
  // small frames do not each shift the whole buffer.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    scan_from_ -= std::min(scan_from_, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

void FrameParser::drop_front(std::size_t count) {
  start_ += count;
  scan_from_ = std::max(scan_from_, start_);
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = scan_from_ = 0;
  }
}

std::optional<json> FrameParser::next() {
  while (true) {
    if (skip_ > 0) {
      auto count = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, available()));
      drop_front(count);
      skip_ -= count;
      if (skip_ > 0) return std::nullopt;
    }
    if (!body_length_) {
      auto end = buffer_.find(kHeaderEnd, std::max(start_, scan_from_));
      if (end == std::string::npos) {
        // Resume where a match could still begin; past the limit only the
        // last three bytes can matter.
        if (available() > limits_.max_header) drop_front(available() - (kHeaderEnd.size() - 1));
        // With start_ at 0, a 10-byte buffer without a match resumes at 7, since bytes 7 to 9 may
        // be CR LF CR with the last LF still to come.
        scan_from_ = std::max(start_, buffer_.size() - std::min(buffer_.size(), kHeaderEnd.size() - 1));
        return std::nullopt;
      }
      auto length = content_length(std::string_view(buffer_).substr(start_, end - start_));
      drop_front(end + kHeaderEnd.size() - start_);
      if (!length) continue;
      if (*length > limits_.max_body) {
        // The header is already dropped, so passing over exactly this many bytes puts the next
        // header in front.
        skip_ = *length;
        continue;
      }
      body_length_ = length;
    }
    // body_length_ stays set, so the next call waits for the body without looking for a header
    // again.
    if (available() < *body_length_) return std::nullopt;
    auto size = static_cast<std::size_t>(*body_length_);
    auto value = parse_body(std::string_view(buffer_).substr(start_, size), limits_.max_depth);
    body_length_.reset();
    drop_front(size);
    if (value) return value;
  }
}

}  // namespace zarn::debugger
