// Cuts an adapter's output into Debug Adapter Protocol messages: a header
// block ending in CR LF CR LF whose first Content-Length line gives the body's
// size, then the body, one JSON value. Pure (bytes in, values out), so every
// framing rule is testable without a process.
//
// Bounded where the adapter is not trusted to be sane: a body over the size
// limit is skipped as it streams (framing stays in step), bytes that never
// form a header block are dropped past the header limit, and bodies nested
// deeper than the depth limit are dropped (serialising them again for the
// page is recursive).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/Json.hpp"

namespace zarn::debugger {

struct FrameLimits {
  std::uint64_t max_body = 64ull << 20;
  std::size_t max_header = 64u << 10;
  int max_depth = 1000;
};

class FrameParser {
 public:
  explicit FrameParser(FrameLimits limits = {}) : limits_(limits) { buffer_.reserve(16384); }

  void feed(std::string_view bytes);
  // The next well-formed message; none when more bytes are needed. Malformed
  // headers and invalid bodies are passed over without notice.
  std::optional<json> next();

  // Bytes held for frames not yet complete (for tests of the bounds).
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::size_t available() const { return buffer_.size() - start_; }
  void drop_front(std::size_t count);

  FrameLimits limits_;
  std::string buffer_;
  std::size_t start_ = 0;      // consumed bytes at the front, removed lazily
  std::size_t scan_from_ = 0;  // where the CR LF CR LF search resumes
  std::optional<std::uint64_t> body_length_;  // a parsed header waiting for its body
  std::uint64_t skip_ = 0;     // bytes of an oversized body still to pass over
};

// The length a header block decides: its first line named Content-Length
// (ASCII case ignored, name and value trimmed) with an unsigned decimal value
// (optional '+', fits 64 bits). None when the block is not UTF-8, has no such
// line, or that line has no colon or a bad value.
std::optional<std::uint64_t> content_length(std::string_view header_block);

// `body` as one JSON value (white space around it allowed), or none when it is
// not JSON or is nested deeper than `max_depth`.
std::optional<json> parse_body(std::string_view body, int max_depth);

}  // namespace zarn::debugger
