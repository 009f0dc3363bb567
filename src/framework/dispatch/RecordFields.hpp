// Reading the members of a record argument (an object inside a command's
// arguments) with the argument readers' texts: "missing field `x`",
// "invalid type: …, expected …". The first bad member throws FieldError; the
// command turns its text into the call's rejection.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/Json.hpp"

namespace zarn {

struct FieldError {
  std::string text;
};

// The readers' texts for a value of the wrong JSON type, or out of range.
std::string wrong_type_text(const json& v, std::string_view expected);
std::string wrong_value_text(const json& v, std::string_view expected);

[[noreturn]] void throw_missing_field(std::string_view name);
[[noreturn]] void throw_wrong_type(const json& v, std::string_view expected);

// The member, or null when the object has none.
const json* record_field(const json& object, std::string_view name);

std::string required_text_field(const json& object, std::string_view name);
// Missing and null are both absent.
std::optional<std::string> optional_text_field(const json& object, std::string_view name);
bool required_bool_field(const json& object, std::string_view name);
const json& required_list_field(const json& object, std::string_view name);

}  // namespace zarn
