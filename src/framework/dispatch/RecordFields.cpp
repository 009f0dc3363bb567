/*
 * Reads typed members out of a JSON object for command bodies. Each typed reader looks its member
 * up through one shared function, checks the JSON type without converting, and throws a FieldError
 * at the first mismatch, so a caller that gets a value back needs no further type check.
 */
#include "framework/dispatch/RecordFields.hpp"

#include <fmt/format.h>

#include "framework/dispatch/ArgumentReads.hpp"
#include "framework/dispatch/CommandCall.hpp"

namespace zarn {

std::string wrong_type_text(const json& v, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_json(v), expected);
}

std::string wrong_value_text(const json& v, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe_json(v), expected);
}

void throw_missing_field(std::string_view name) { throw FieldError{fmt::format("missing field `{}`", name)}; }

void throw_wrong_type(const json& v, std::string_view expected) { throw FieldError{wrong_type_text(v, expected)}; }

const json* record_field(const json& object, std::string_view name) {
  // Noted before the lookup, so a read of a missing member is recorded too.
  note_argument_read(ReadPlace::Member, name);
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::string required_text_field(const json& object, std::string_view name) {
  const json* v = record_field(object, name);
  if (!v) throw_missing_field(name);
  // A null member counts as present here and fails as a wrong type, not as a missing field.
  if (!v->is_string()) throw_wrong_type(*v, "a string");
  return v->get<std::string>();
}

std::optional<std::string> optional_text_field(const json& object, std::string_view name) {
  const json* v = record_field(object, name);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) throw_wrong_type(*v, "a string");
  return v->get<std::string>();
}

bool required_bool_field(const json& object, std::string_view name) {
  const json* v = record_field(object, name);
  if (!v) throw_missing_field(name);
  // No coercion: the number 1 or the text "true" is refused.
  if (!v->is_boolean()) throw_wrong_type(*v, "a boolean");
  return v->get<bool>();
}

const json& required_list_field(const json& object, std::string_view name) {
  const json* v = record_field(object, name);
  if (!v) throw_missing_field(name);
  if (!v->is_array()) throw_wrong_type(*v, "a sequence");
  // Refers into `object`, which must outlive the result; the elements are not checked.
  return *v;
}

}  // namespace zarn
