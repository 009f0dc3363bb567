// One IPC call as the framework hands it to the command dispatcher.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "framework/core/AppHandle.hpp"
#include "framework/core/Json.hpp"
#include "framework/core/Resolver.hpp"

namespace zarn {

// The arguments: a JSON object, or the raw bytes of a typed-array payload.
using InvokeBody = std::variant<json, std::vector<std::uint8_t>>;

struct Invoke {
  std::string command;
  InvokeBody body = json::object();
  ResolverPtr resolver;
  AppHandle* app = nullptr;
  // Channels that deliver to the page that made this call (may be null in
  // tests that pass no channel).
  ChannelFactory* channels = nullptr;
  std::string window = "main";
};

}  // namespace zarn
