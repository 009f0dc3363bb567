/*
 * Turns a call's JSON arguments into typed values, or throws ArgumentError with the rejection
 * text. Lookups go through find, which treats missing and null alike, or through require, which
 * passes an explicit null on and fails only on a missing key. The typed readers then check the
 * JSON type before converting, so a null given to a required reader fails that type check and not
 * the lookup. Several optional readers use find as a presence test and then call the required
 * reader, which keeps the error texts the same.
 */
#include "framework/dispatch/CommandCall.hpp"

#include <fmt/format.h>

#include <limits>

#include "framework/dispatch/ArgumentReads.hpp"
#include "framework/dispatch/RecordFields.hpp"

namespace zarn {

namespace {

std::string float_text(double d) {
  // The reader prints floats the shortest way that reads back the same.
  auto s = fmt::format("{}", d);
  // 5.0 formats as "5" and needs the ".0" to differ from an integer; "1e+20", "inf" and "nan"
  // already contain one of these characters.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

// Integer checks shared by the fixed-width readers. Returns the error text,
// or an empty string when `v` is an integer within [lo, hi].
template <class T>
std::string integer_error(const json& v, std::string_view name) {
  // This test must come first: is_number_integer is also true for unsigned values, and one above
  // the int64 maximum would turn negative if read as int64.
  if (v.is_number_unsigned()) {
    // For u16, 65535 passes and 65536 is refused. No lower bound is needed, as the value cannot be
    // negative.
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
      return wrong_value_text(v, name);
    return {};
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    // The upper bound is compared as unsigned because the uint64 maximum does not fit in int64.
    // For u16, -1 fails the lower bound of 0; for i32, -2147483648 just passes.
    if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (i > 0 && static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
      return wrong_value_text(v, name);
    return {};
  }
  // Floats end up here as well, so 5.0 is refused even though it has no fraction.
  return wrong_type_text(v, name);
}

}  // namespace

std::string describe_json(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case json::value_t::number_float: return fmt::format("floating point `{}`", float_text(v.get<double>()));
    // dump() adds the quotes and escapes, so a quote inside the text cannot be taken for its end.
    case json::value_t::string: return json(v.get<std::string>()).dump().insert(0, "string ");
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "unexpected value";
  }
}

// Wraps the inner text with key and command. A missing `path` for command `open` gives: invalid
// args `path` for command `open`: command open missing required key path.
void CommandCall::fail(std::string_view key, const std::string& inner) const {
  throw ArgumentError(fmt::format("invalid args `{}` for command `{}`: {}", key, invoke_.command, inner));
}

std::string CommandCall::state_missing_text(std::string_view param) const {
  return fmt::format(
      "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command", param,
      invoke_.command);
}

const json* CommandCall::find(std::string_view key) const {
  // Noted before the lookup, so a watcher also hears of optional keys the call left out.
  note_argument_read(ReadPlace::Argument, key);
  // Thrown directly, without the wrapping of fail, and for optional keys too.
  if (!std::holds_alternative<json>(invoke_.body))
    throw ArgumentError(fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                    invoke_.command, key));
  const auto& body = std::get<json>(invoke_.body);
  // A body that is not an object counts as having no keys: optional reads are absent, required
  // ones report a missing key.
  if (!body.is_object()) return nullptr;
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return nullptr;
  return &*it;
}

// The reference points into the call's body, so it is valid only while that body is left
// unchanged.
const json& CommandCall::require(std::string_view key) const {
  if (const json* v = find(key)) return *v;
  // This cannot throw, since find has already refused a bytes payload.
  const auto& body = std::get<json>(invoke_.body);
  if (body.is_object() && body.contains(key)) return body.at(std::string(key));  // present as null
  fail(key, fmt::format("command {} missing required key {}", invoke_.command, key));
}

std::string CommandCall::text(std::string_view key) const {
  const json& v = require(key);
  if (!v.is_string()) fail(key, wrong_type_text(v, "a string"));
  return v.get<std::string>();
}

std::optional<std::string> CommandCall::optional_text(std::string_view key) const {
  const json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) fail(key, wrong_type_text(*v, "a string"));
  return v->get<std::string>();
}

std::string CommandCall::path(std::string_view key) const {
  auto name = text(key);
  if (name.find('\0') != std::string::npos) fail(key, "path contained an unexpected NUL byte");
  return name;
}

// The key is looked up twice, so a watcher hears it twice.
std::optional<std::string> CommandCall::optional_path(std::string_view key) const {
  if (!find(key)) return std::nullopt;
  return path(key);
}

bool CommandCall::boolean(std::string_view key) const {
  const json& v = require(key);
  if (!v.is_boolean()) fail(key, wrong_type_text(v, "a boolean"));
  return v.get<bool>();
}

std::uint16_t CommandCall::u16(std::string_view key) const {
  const json& v = require(key);
  if (auto e = integer_error<std::uint16_t>(v, "u16"); !e.empty()) fail(key, e);
  // The check above has limited the value to 0..65535, so neither the unsigned read nor the
  // narrowing changes it.
  return static_cast<std::uint16_t>(v.get<std::uint64_t>());
}

std::uint32_t CommandCall::u32(std::string_view key) const {
  const json& v = require(key);
  if (auto e = integer_error<std::uint32_t>(v, "u32"); !e.empty()) fail(key, e);
  return static_cast<std::uint32_t>(v.get<std::uint64_t>());
}

std::optional<std::uint32_t> CommandCall::optional_u32(std::string_view key) const {
  if (!find(key)) return std::nullopt;
  return u32(key);
}

std::int32_t CommandCall::i32(std::string_view key) const {
  const json& v = require(key);
  if (auto e = integer_error<std::int32_t>(v, "i32"); !e.empty()) fail(key, e);
  // Read as signed to keep negative values; the range check makes the narrowing exact.
  return static_cast<std::int32_t>(v.get<std::int64_t>());
}

std::uint64_t CommandCall::byte_count(std::string_view key) const {
  const json& v = require(key);
  // The range is all of uint64, so negatives and non-integers are what fail. A literal of
  // 18446744073709551616 is parsed as a float and is refused by type.
  if (auto e = integer_error<std::uint64_t>(v, "usize"); !e.empty()) fail(key, e);
  return v.get<std::uint64_t>();
}

std::optional<std::uint64_t> CommandCall::optional_byte_count(std::string_view key) const {
  if (!find(key)) return std::nullopt;
  return byte_count(key);
}

double CommandCall::f64(std::string_view key) const {
  const json& v = require(key);
  // Integers count as numbers here, so 5 reads as 5.0; beyond 2^53 an integer may be rounded.
  if (!v.is_number()) fail(key, wrong_type_text(v, "f64"));
  return v.get<double>();
}

std::vector<std::string> CommandCall::text_list(std::string_view key) const {
  const json& v = require(key);
  if (!v.is_array()) fail(key, wrong_type_text(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    // One bad item rejects the whole list, and the error names the list's key, not the position.
    // An empty array gives an empty list.
    if (!item.is_string()) fail(key, wrong_type_text(item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<std::map<std::string, std::string>> CommandCall::optional_text_map(std::string_view key) const {
  const json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_object()) fail(key, wrong_type_text(*v, "a map"));
  // An empty object gives an empty map, which callers can tell apart from the absent result for
  // missing or null.
  std::map<std::string, std::string> out;
  for (const auto& [k, item] : v->items()) {
    if (!item.is_string()) fail(key, wrong_type_text(item, "a string"));
    out.emplace(k, item.get<std::string>());
  }
  return out;
}

json CommandCall::value(std::string_view key) const { return require(key); }

std::optional<json> CommandCall::optional_value(std::string_view key) const {
  const json* v = find(key);
  if (!v) return std::nullopt;
  return *v;
}

json CommandCall::record(std::string_view key) const {
  const json& v = require(key);
  if (!v.is_object()) fail(key, wrong_type_text(v, "a map"));
  return v;
}

ChannelPtr CommandCall::channel(std::string_view key) const {
  const json& v = require(key);
  if (!v.is_string()) fail(key, wrong_type_text(v, "a channel reference"));
  auto id = parse_channel_ref(v.get<std::string>());
  // A text that does not parse, a call without a channel factory and an open that returns null all
  // lead to the same rejection below.
  ChannelPtr channel = (id && invoke_.channels) ? invoke_.channels->open(*id) : nullptr;
  if (!channel) fail(key, wrong_value_text(v, "a channel reference"));
  return channel;
}

}  // namespace zarn
