/*
 * Turns posted fields into a checked call and results into reply text. The key is tested before
 * anything else, then page, number and command; failing either test refuses the message. Faulty
 * arguments do not: they set `bad_args` on a message that keeps its number.
 */
#include "framework/ipc/IpcMessage.hpp"

#include <fmt/format.h>

#include <cmath>

#include "base/text/JsonNesting.hpp"

namespace zarn::framework {

namespace {

constexpr double kMaxExactInteger = 9007199254740992.0;  // 2^53
// JSON values are copied and destroyed recursively: arguments nested past
// this would overflow a worker thread's stack. The page's own calls nest a
// few levels.
constexpr std::size_t kMaxNesting = 256;

// Turns away NaN, infinities, negatives and fractions such as 2.5. Above 2^53 a double can no
// longer tell neighbouring whole numbers apart.
bool is_call_number(double v) {
  return std::isfinite(v) && v >= 0 && v <= kMaxExactInteger && std::floor(v) == v;
}

}  // namespace

std::expected<IpcMessage, RefusedMessage> decode_ipc_message(const LaunchKey& key, RawIpcMessage raw) {
  if (!raw.key || !key.matches(*raw.key)) return std::unexpected(RefusedMessage{Refusal::WrongKey, kRefusedText});
  if (!raw.page || raw.page->empty() || !raw.seq || !is_call_number(*raw.seq) || !raw.command)
    return std::unexpected(RefusedMessage{Refusal::Malformed, fmt::format("{}: malformed call", kRefusedText)});

  IpcMessage message;
  message.page = std::move(*raw.page);
  message.seq = static_cast<std::uint64_t>(*raw.seq);
  message.command = std::move(*raw.command);
  // Bytes win when both payloads are present, and the JSON text is then ignored.
  if (raw.bytes) {
    message.body = std::move(*raw.bytes);
    return message;
  }
  if (!raw.args_json) {
    message.body = json::object();
    return message;
  }
  // Tested on the text, before a deeply nested value exists that would have to be destroyed again.
  if (text::json_nests_deeper_than(*raw.args_json, kMaxNesting)) {
    message.bad_args = fmt::format("invalid args for command `{}`: the arguments nest deeper than {} levels",
                                   message.command, kMaxNesting);
    return message;
  }
  // The false turns exceptions off, so bad JSON comes back as a discarded value.
  json args = json::parse(*raw.args_json, nullptr, false);
  if (args.is_discarded()) {
    message.bad_args = fmt::format("invalid args for command `{}`: the arguments are not JSON", message.command);
  } else if (args.is_null()) {
    message.body = json::object();
  } else if (!args.is_object()) {
    message.bad_args = fmt::format("invalid args for command `{}`: the arguments must be an object", message.command);
  } else {
    message.body = std::move(args);
  }
  return message;
}

std::string encode_reply(bool ok, const ordered_json& value) {
  ordered_json reply = ordered_json::array({ok, value});
  // The -1 keeps the reply on one line without indentation, for example [true,null].
  return reply.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace zarn::framework
