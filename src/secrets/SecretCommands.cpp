// The interface's two keyring calls for provider API keys. Both block on the
// keyring (a D-Bus service or the kernel), so they run on the blocking pool.
// Each answer names the store the keys are in, so the interface can say when
// they will not survive a reboot. Log lines name the provider only.
#include "secrets/SecretCommands.hpp"
#include <string>

#include "framework/core/Log.hpp"
#include "framework/dispatch/CommandSpec.hpp"
#include "secrets/ProviderKeyStore.hpp"
#include "secrets/ProviderKeyring.hpp"
#include "secrets/SecretService.hpp"

namespace zarn {
namespace {

constexpr const char* kTarget = "zarnholt::secrets";

// A locked keyring is said as such; any other failure is the keyring's text.
std::string caller_text(const std::string& error) {
  return secrets::is_keyring_locked(error) ? error : "keyring error: " + error;
}

Reply secret_provider_keys_get(CommandCall&) {
  auto loaded = secrets::load_provider_keys();
  if (!loaded) {
    log::warn(kTarget, "reading provider keys failed: {}", loaded.error());
    return std::unexpected(caller_text(loaded.error()));
  }
  json keys = json::object();
  for (auto& [id, key] : loaded->keys) {
    json value = key;
    // A value put there by another program may not be text; it cannot travel
    // as JSON, so it is left out rather than failing the whole answer.
    try {
      (void)value.dump();
    } catch (const json::exception&) {
      log::warn(kTarget, "the stored {} key is not UTF-8 text; left out", id);
      continue;
    }
    keys[id] = std::move(value);
  }
  return json{{"keys", std::move(keys)}, {"store", secrets::key_store_name(loaded->store)}};
}

Reply secret_provider_key_set(CommandCall& call) {
  auto provider = call.text("provider");
  auto key = call.text("key");
  if (!secrets::is_known_provider(provider)) return std::unexpected("unknown provider: " + provider);
  // Keys are text; a NUL would be cut off silently by the Secret Service.
  if (key.find('\0') != std::string::npos) return std::unexpected(std::string("an API key cannot hold a NUL character"));
  auto written = secrets::store_provider_key(provider, key);
  if (!written) {
    log::warn(kTarget, "storing the {} key failed: {}", provider, written.error());
    return std::unexpected(caller_text(written.error()));
  }
  auto store = secrets::key_store_name(*written);
  if (key.empty()) {
    log::info(kTarget, "removed the {} key ({})", provider, store);
  } else {
    log::info(kTarget, "stored the {} key ({})", provider, store);
  }
  return json{{"store", store}};
}

const CommandSpec kSecretCommands[] = {
    {"secret_provider_keys_get", CommandMode::AsyncBlocking, secret_provider_keys_get},
    {"secret_provider_key_set", CommandMode::AsyncBlocking, secret_provider_key_set},
};

}  // namespace

CommandGroup secret_commands() { return kSecretCommands; }

}  // namespace zarn
