// How a command reads its arguments and managed records. Each reader takes
// the argument key and gives the value, or throws ArgumentError carrying the
// exact rejection text; the dispatcher turns that into the call's rejection,
// so the command body never runs after a failed read.
#pragma once
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Invoke.hpp"

namespace zarn {

// A command's answer: a JSON value (null when there is nothing to say) or an
// error text. A result record is built as ordered_json so its members reach
// the page in their declared order; a generic json value converts with its
// members sorted.
using Reply = std::expected<ordered_json, std::string>;

class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CommandCall {
 public:
  explicit CommandCall(Invoke& invoke) : invoke_(invoke) {}

  std::string_view command() const { return invoke_.command; }
  AppHandle& app() { return *invoke_.app; }
  Invoke& invoke() { return invoke_; }

  std::string text(std::string_view key) const;
  std::optional<std::string> optional_text(std::string_view key) const;
  // A text that names a file or folder: one holding a NUL is refused, since
  // the name would be cut there.
  std::string path(std::string_view key) const;
  std::optional<std::string> optional_path(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::uint16_t u16(std::string_view key) const;
  std::uint32_t u32(std::string_view key) const;
  std::optional<std::uint32_t> optional_u32(std::string_view key) const;
  std::int32_t i32(std::string_view key) const;
  std::optional<std::uint64_t> optional_byte_count(std::string_view key) const;
  std::uint64_t byte_count(std::string_view key) const;
  double f64(std::string_view key) const;
  std::vector<std::string> text_list(std::string_view key) const;
  std::optional<std::map<std::string, std::string>> optional_text_map(std::string_view key) const;
  // Any JSON value; a missing key is an error, null is a value.
  json value(std::string_view key) const;
  // Any JSON value; missing and null are both absent.
  std::optional<json> optional_value(std::string_view key) const;
  // A record: the object itself; the command reads its members.
  json record(std::string_view key) const;
  // The channel named by a reference text, delivering to the calling page.
  ChannelPtr channel(std::string_view key) const;

  // The managed record of type T; `param` names it in the error text.
  template <class T>
  std::shared_ptr<T> state(std::string_view param) const {
    auto record = invoke_.app ? invoke_.app->state().template get<T>() : nullptr;
    if (!record) throw ArgumentError(state_missing_text(param));
    return record;
  }

 private:
  // The value under `key`, or null when missing; throws on a bytes payload.
  const json* find(std::string_view key) const;
  const json& require(std::string_view key) const;
  [[noreturn]] void fail(std::string_view key, const std::string& inner) const;
  std::string state_missing_text(std::string_view param) const;

  Invoke& invoke_;
};

// The JSON reader's description of a value in error texts: "null",
// "integer `5`", "string \"abc\"", ...
std::string describe_json(const json& value);

}  // namespace zarn
