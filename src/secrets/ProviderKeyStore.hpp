// Where the provider API keys are kept: in the Secret Service when one
// answers on the session bus (on disk, so they survive a reboot), else in the
// kernel keyring (memory only: gone at reboot). Keys the kernel keyring holds
// move to the Secret Service the first time they are read while it answers;
// each leaves the kernel keyring only once the service took it.
//
// Reads, moves and stores run one at a time, in the order asked for. While
// the keyring stays locked (its unlock prompt dismissed or not answered)
// they fail with a "keyring locked" error.
#pragma once
#include <expected>
#include <functional>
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

// For tests: runs in a move between reading the kernel keyring and writing
// its keys to the Secret Service (none by default).
void set_move_pause_for_tests(std::function<void()> pause);

}  // namespace zarn::secrets
