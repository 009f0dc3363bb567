/*
 * Reads JSON text through a single cursor, pos_, that moves only forward. Callers either pull
 * typed values with the expect functions, walk objects and lists with the begin and next pairs, or
 * let read_value build a whole json value. Every error goes through fail, which throws with the
 * cursor's line and column, so no function returns after a failure. For that position to be right,
 * code that rejects a character first steps past it.
 */
#include "extensions/StrictJsonReader.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "framework/dispatch/CommandCall.hpp"

namespace zarn::extensions {

namespace {
// Unknown members may nest; a bound keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 128;

// For example U+00E9 gives C3 A9. Surrogates do not arrive here, because read_string has already
// combined or refused them.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) out += static_cast<char>(cp);
  else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void StrictJsonReader::fail(const std::string& message) const {
  int line = 1, column = 0;
  for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
    if (text_[i] == '\n') line++, column = 0;
    else column++;
  }
  throw JsonReadError(fmt::format("{} at line {} column {}", message, line, column));
}

void StrictJsonReader::type_error(const json& found, std::string_view expected) const {
  fail(fmt::format("invalid type: {}, expected {}", describe_json(found), expected));
}

void StrictJsonReader::skip_ws() {
  while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
    ++pos_;
}

// Skips white space but consumes nothing else; '\0' stands for the end of the text.
char StrictJsonReader::peek() {
  skip_ws();
  return pos_ < text_.size() ? text_[pos_] : '\0';
}

char StrictJsonReader::next_char() {
  if (pos_ >= text_.size()) fail("EOF while parsing a value");
  return text_[pos_++];
}

void StrictJsonReader::expect_end() {
  skip_ws();
  if (pos_ < text_.size()) {
    ++pos_;
    fail("trailing characters");
  }
}

// What follows the word is not examined: "truex" leaves the "x" for the next structural check to
// refuse.
void StrictJsonReader::expect_literal(std::string_view word) {
  for (char c : word) {
    if (pos_ >= text_.size()) fail("EOF while parsing a value");
    if (text_[pos_] != c) {
      ++pos_;
      fail("expected ident");
    }
    ++pos_;
  }
}

std::string StrictJsonReader::read_string() {
  if (peek() != '"') fail("expected a string");
  ++pos_;
  std::string out;
  for (;;) {
    if (pos_ >= text_.size()) fail("EOF while parsing a string");
    char c = text_[pos_++];
    if (c == '"') return out;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
    // refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20) fail("control character (\\u0000-\\u001F) found while parsing a string");
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos_ >= text_.size()) fail("EOF while parsing a string");
    char e = text_[pos_++];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        auto hex4 = [&]() -> char32_t {
          if (pos_ + 4 > text_.size()) {
            pos_ = text_.size();
            fail("EOF while parsing a string");
          }
          char32_t v = 0;
          for (int i = 0; i < 4; ++i) {
            char h = text_[pos_++];
            int d = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
            if (d < 0) fail("invalid escape");
            v = v * 16 + static_cast<char32_t>(d);
          }
          return v;
        };
        char32_t cp = hex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (pos_ + 2 > text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') fail("unexpected end of hex escape");
          pos_ += 2;
          char32_t low = hex4();
          if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default: fail("invalid escape");
    }
  }
}

// Called with the cursor on "-" or a digit. A fraction or an exponent makes the number a double
// even when its value is whole, so 1.0 and 1e2 are later refused by expect_u32.
json StrictJsonReader::read_number() {
  std::size_t start = pos_;
  bool negative = false, integral = true;
  if (text_[pos_] == '-') negative = true, ++pos_;
  auto digits = [&] {
    std::size_t from = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ - from;
  };
  if (pos_ >= text_.size()) fail("EOF while parsing a value");
  // A leading zero must stand alone: 0 and 0.5 pass, 01 does not.
  if (text_[pos_] == '0') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') fail("invalid number");
  } else if (digits() == 0) {
    ++pos_;
    fail("invalid number");
  }
  if (pos_ < text_.size() && text_[pos_] == '.') {
    integral = false;
    ++pos_;
    if (digits() == 0) fail("invalid number");
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    integral = false;
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (digits() == 0) fail("invalid number");
  }
  std::string_view token = text_.substr(start, pos_ - start);
  // The sign picks the stored type, which expect_u32 relies on. An integer too big for 64 bits
  // falls through and becomes a double.
  if (integral) {
    if (negative) {
      std::int64_t v;
      auto [p, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
      if (ec == std::errc() && p == token.data() + token.size()) return json(v);
    } else {
      std::uint64_t v;
      auto [p, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
      if (ec == std::errc() && p == token.data() + token.size()) return json(v);
    }
  }
  double d = std::strtod(std::string(token).c_str(), nullptr);
  // Overflow such as 1e999 would otherwise be stored as infinity, which JSON cannot express.
  if (!std::isfinite(d)) fail("number out of range");
  return json(d);
}

json StrictJsonReader::read_value() {
  char c = peek();
  switch (c) {
    case '\0': fail("EOF while parsing a value");
    case '"': return json(read_string());
    case 't': expect_literal("true"); return json(true);
    case 'f': expect_literal("false"); return json(false);
    case 'n': expect_literal("null"); return json(nullptr);
    case '{': {
      // The depth is lowered only when the container closes properly; after an error the reader is
      // left as it stands and should be dropped. Containers opened by begin_object or begin_list
      // are not counted.
      if (++depth_ > kMaxDepth) fail("recursion limit exceeded");
      ++pos_;
      json out = json::object();
      bool first = true;
      std::string key;
      while (next_member(first, key)) out[key] = read_value();
      --depth_;
      return out;
    }
    case '[': {
      if (++depth_ > kMaxDepth) fail("recursion limit exceeded");
      ++pos_;
      json out = json::array();
      bool first = true;
      while (next_item(first)) out.push_back(read_value());
      --depth_;
      return out;
    }
    default:
      if (c == '-' || (c >= '0' && c <= '9')) return read_number();
      ++pos_;
      fail("expected value");
  }
}

void StrictJsonReader::begin_object(std::string_view expected) {
  // The wrong value is read whole first, so the message can describe it and a syntax error inside
  // it is reported instead.
  if (peek() != '{') type_error(read_value(), expected);
  ++pos_;
}

// On true the cursor is just past the colon, and the caller must consume exactly one value before
// calling again. `first` must start as true; it waives the comma before the first member. Repeated
// keys are not noticed here, so callers that care keep their own record.
bool StrictJsonReader::next_member(bool& first, std::string& key) {
  char c = peek();
  if (c == '}') {
    ++pos_;
    return false;
  }
  if (!first) {
    if (c == '\0') fail("EOF while parsing an object");
    if (c != ',') {
      ++pos_;
      fail("expected `,` or `}`");
    }
    ++pos_;
    c = peek();
    // The closing brace was tested before the comma, so one found now can only follow a comma, as
    // in {"a":1,}.
    if (c == '}') {
      ++pos_;
      fail("trailing comma");
    }
  }
  if (c == '\0') fail("EOF while parsing an object");
  if (c != '"') {
    ++pos_;
    fail("key must be a string");
  }
  key = read_string();
  char colon = peek();
  if (colon == '\0') fail("EOF while parsing an object");
  if (colon != ':') {
    ++pos_;
    fail("expected `:`");
  }
  ++pos_;
  first = false;
  return true;
}

void StrictJsonReader::begin_list(std::string_view expected) {
  if (peek() != '[') type_error(read_value(), expected);
  ++pos_;
}

// Works like next_member, except that on true the item itself is still unread.
bool StrictJsonReader::next_item(bool& first) {
  char c = peek();
  if (c == ']') {
    ++pos_;
    return false;
  }
  if (!first) {
    if (c == '\0') fail("EOF while parsing a list");
    if (c != ',') {
      ++pos_;
      fail("expected `,` or `]`");
    }
    ++pos_;
    if (peek() == ']') {
      ++pos_;
      fail("trailing comma");
    }
  }
  if (peek() == '\0') fail("EOF while parsing a list");
  first = false;
  return true;
}

std::string StrictJsonReader::expect_string() {
  if (peek() != '"') type_error(read_value(), "a string");
  return read_string();
}

bool StrictJsonReader::expect_bool() {
  json v = read_value();
  if (!v.is_boolean()) type_error(v, "a boolean");
  return v.get<bool>();
}

// The upper limit is included: 4294967295 passes and 4294967296 is an invalid value.
std::uint32_t StrictJsonReader::expect_u32() {
  json v = read_value();
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n > std::numeric_limits<std::uint32_t>::max())
      fail(fmt::format("invalid value: {}, expected u32", describe_json(v)));
    return static_cast<std::uint32_t>(n);
  }
  // Numbers written with a minus arrive here, even -0. Fractions, strings and integers beyond 64
  // bits go on to the type error.
  if (v.is_number_integer()) fail(fmt::format("invalid value: {}, expected u32", describe_json(v)));
  type_error(v, "u32");
}

// On false the value is still there to be read. An "n" can begin nothing but null, so any other
// word is an error rather than false.
bool StrictJsonReader::take_null() {
  if (peek() != 'n') return false;
  expect_literal("null");
  return true;
}

}  // namespace zarn::extensions
