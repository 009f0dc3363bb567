// One call as the page's bridge posts it, and the reply text that goes back.
// The window layer copies the posted object's fields into RawIpcMessage; this
// file decides whether the post may be treated as a call at all (the key) and
// what it asks for, without any web-engine types, so it can be tested alone.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Invoke.hpp"
#include "framework/core/Json.hpp"
#include "framework/ipc/LaunchKey.hpp"

namespace zarn::framework {

// The posted fields, each absent when missing or of the wrong kind.
struct RawIpcMessage {
  std::optional<std::string> key;        // "k": the per-launch key
  std::optional<std::string> page;       // "p": the page's own token (new for every document)
  std::optional<double> seq;             // "s": the page's call number, 0, 1, 2, ...
  std::optional<std::string> command;    // "c": "pty_write", "plugin:window|minimize", ...
  std::optional<std::string> args_json;  // "a": JSON text of the arguments
  std::optional<std::vector<std::uint8_t>> bytes;  // "b": a typed-array payload instead
};

struct IpcMessage {
  std::string page;
  std::uint64_t seq = 0;
  std::string command;
  InvokeBody body = json::object();
  // Set when the call is well-formed enough to keep its place in the page's
  // order but its arguments are unusable: it is answered with this text.
  std::optional<std::string> bad_args;
};

enum class Refusal {
  WrongKey,   // no key or not this launch's key: not our bridge
  Malformed,  // our key, but no usable page token, number or command
};

struct RefusedMessage {
  Refusal kind;
  std::string text;
};

inline constexpr const char* kRefusedText = "IPC message refused";

std::expected<IpcMessage, RefusedMessage> decode_ipc_message(const LaunchKey& key, RawIpcMessage raw);

// The reply the bridge reads back: `[true, value]` or `[false, error]`.
// Text that is not valid UTF-8 is replaced, never thrown over.
std::string encode_reply(bool ok, const ordered_json& value);

}  // namespace zarn::framework
