// The interface's two keyring calls for provider API keys. Both block on the
// kernel, so they run on the blocking pool. Log lines name the provider only.
#include <string>

#include "framework/core/Log.hpp"
#include "lib/dispatch/CommandSpec.hpp"
#include "lib/secrets/ProviderKeyring.hpp"

namespace zarn {
namespace {

constexpr const char* kTarget = "zarnholt::secrets";

Reply secret_provider_keys_get(CommandCall&) {
  auto keys = secrets::read_provider_keys();
  if (!keys) {
    log::warn(kTarget, "reading provider keys failed: {}", keys.error());
    return std::unexpected("keyring error: " + keys.error());
  }
  json answer = json::object();
  for (auto& [id, key] : *keys) {
    json value = key;
    // A value put there by another program may not be text; it cannot travel
    // as JSON, so it is left out rather than failing the whole answer.
    try {
      (void)value.dump();
    } catch (const json::exception&) {
      log::warn(kTarget, "the stored {} key is not UTF-8 text; left out", id);
      continue;
    }
    answer[id] = std::move(value);
  }
  return answer;
}

Reply secret_provider_key_set(CommandCall& call) {
  auto provider = call.text("provider");
  auto key = call.text("key");
  if (!secrets::is_known_provider(provider)) return std::unexpected("unknown provider: " + provider);
  if (auto written = secrets::write_provider_key(provider, key); !written) {
    log::warn(kTarget, "storing the {} key failed: {}", provider, written.error());
    return std::unexpected("keyring error: " + written.error());
  }
  if (key.empty()) {
    log::info(kTarget, "removed the {} key", provider);
  } else {
    log::info(kTarget, "stored the {} key", provider);
  }
  return nullptr;
}

const CommandSpec kSecretCommands[] = {
    {"secret_provider_keys_get", CommandMode::AsyncBlocking, secret_provider_keys_get},
    {"secret_provider_key_set", CommandMode::AsyncBlocking, secret_provider_key_set},
};

}  // namespace

CommandGroup secret_commands() { return kSecretCommands; }

}  // namespace zarn
