// A strict JSON reader that knows where it is: every error names the problem
// and its line and column, a member given twice can be refused, and a value
// of the wrong type is described the way the dispatcher describes arguments.
// The manifest reader is built on it; nlohmann's parser cannot report
// positions of type errors or see duplicate members.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/core/Json.hpp"

namespace zarn::extensions {

class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StrictJsonReader {
 public:
  explicit StrictJsonReader(std::string_view text) : text_(text) {}

  // Skips white space and returns the next character, or '\0' at the end.
  char peek();
  bool at_end() { return peek() == '\0' && pos_ >= text_.size(); }

  // Reads any value as a generic JSON value.
  json read_value();
  std::string read_string();

  // Object walking: begin_object() consumes "{" (any other value is a type
  // error naming `expected`); next_member() returns false at "}" (consumed),
  // else reads `"key":` and leaves the value next. `first` is the caller's,
  // true before the first member.
  void begin_object(std::string_view expected);
  bool next_member(bool& first, std::string& key);
  // List walking, the same way: begin_list() consumes "[".
  void begin_list(std::string_view expected);
  bool next_item(bool& first);

  // Typed values; a value of another kind is a type error naming `expected`.
  std::string expect_string();
  bool expect_bool();
  std::uint32_t expect_u32();
  // True (and the null consumed) when the next value is null.
  bool take_null();

  // Throws "<message> at line L column C" at the current position.
  [[noreturn]] void fail(const std::string& message) const;
  [[noreturn]] void type_error(const json& found, std::string_view expected) const;
  void expect_end();

 private:
  char next_char();
  void expect_literal(std::string_view word);
  json read_number();
  void skip_ws();

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace zarn::extensions
