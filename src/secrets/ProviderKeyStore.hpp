// Where the provider API keys are kept: in the Secret Service when one
// answers on the session bus (on disk, so they survive a reboot), else in the
// kernel keyring (memory only: gone at reboot). Keys the kernel keyring holds
// move to the Secret Service the first time they are read while it answers;
// each leaves the kernel keyring only once the service took it.
#pragma once
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace zarn::secrets {

enum class KeyStore { SecretService, KernelKeyring };

// "secret-service" or "kernel-keyring", as the interface sees it.
std::string_view key_store_name(KeyStore store);
// Whether keys kept there survive a reboot.
inline bool survives_reboot(KeyStore store) { return store == KeyStore::SecretService; }

KeyStore current_key_store();

struct KeysOnFile {
  KeyStore store;
  std::map<std::string, std::string> keys;
};

std::expected<KeysOnFile, std::string> load_provider_keys();
// The id must be known (checked by the caller); an empty key removes it.
std::expected<KeyStore, std::string> store_provider_key(std::string_view id, std::string_view key);

}  // namespace zarn::secrets
