#include "secrets/ProviderKeyStore.hpp"

#include "framework/core/Log.hpp"
#include "secrets/KeyOperationQueue.hpp"
#include "secrets/ProviderKeyring.hpp"
#include "secrets/SecretService.hpp"

namespace zarn::secrets {

namespace {

constexpr const char* kTarget = "zarnholt::secrets";

std::function<void()>& move_pause() {
  static std::function<void()> pause;
  return pause;
}

// Keys left in the kernel keyring (stored while no Secret Service answered,
// so newer than anything the service has) go to the service. A key the
// service refuses stays where it is, for the next try.
// A locked keyring ends the move: the caller reports it.
std::expected<void, std::string> move_kernel_keys_to_service() {
  auto kernel = read_provider_keys();
  if (!kernel) {
    log::warn(kTarget, "reading the kernel keyring for keys to move failed: {}", kernel.error());
    return {};
  }
  if (!kernel->empty() && move_pause()) move_pause()();
  for (const auto& [id, key] : *kernel) {
    if (auto stored = service_write_provider_key(id, key); !stored) {
      if (is_keyring_locked(stored.error())) return std::unexpected(stored.error());
      log::warn(kTarget, "moving the {} key to the Secret Service failed: {}", id, stored.error());
      continue;
    }
    if (auto removed = write_provider_key(id, ""); !removed) {
      log::warn(kTarget, "the {} key is in the Secret Service but stays in the kernel keyring: {}", id, removed.error());
      continue;
    }
    log::info(kTarget, "moved the {} key from the kernel keyring to the Secret Service", id);
  }
  return {};
}

// The error as it goes back; a locked keyring also refuses what waits behind.
std::string settled(KeyOperationQueue::Turn& turn, std::string error) {
  if (is_keyring_locked(error)) turn.keyring_stayed_locked();
  return error;
}

}  // namespace

std::string_view key_store_name(KeyStore store) {
  return store == KeyStore::SecretService ? "secret-service" : "kernel-keyring";
}

KeyStore current_key_store() { return secret_service_answers() ? KeyStore::SecretService : KeyStore::KernelKeyring; }

std::expected<KeysOnFile, std::string> load_provider_keys() {
  auto turn = provider_key_queue().wait_for_turn();
  if (current_key_store() == KeyStore::KernelKeyring) {
    auto keys = read_provider_keys();
    if (!keys) return std::unexpected(keys.error());
    return KeysOnFile{KeyStore::KernelKeyring, std::move(*keys)};
  }
  if (turn.refused_as_locked()) return std::unexpected(std::string(kKeyringLockedError));
  if (auto moved = move_kernel_keys_to_service(); !moved) return std::unexpected(settled(turn, moved.error()));
  auto keys = service_read_provider_keys();
  if (!keys) return std::unexpected(settled(turn, keys.error()));
  return KeysOnFile{KeyStore::SecretService, std::move(*keys)};
}

std::expected<KeyStore, std::string> store_provider_key(std::string_view id, std::string_view key) {
  auto turn = provider_key_queue().wait_for_turn();
  if (current_key_store() == KeyStore::KernelKeyring) {
    if (auto written = write_provider_key(id, key); !written) return std::unexpected(written.error());
    return KeyStore::KernelKeyring;
  }
  if (turn.refused_as_locked()) return std::unexpected(std::string(kKeyringLockedError));
  if (auto written = service_write_provider_key(id, key); !written) return std::unexpected(settled(turn, written.error()));
  // An older entry in the kernel keyring would otherwise move over this one.
  if (auto removed = write_provider_key(id, ""); !removed) {
    log::warn(kTarget, "removing the old {} key from the kernel keyring failed: {}", id, removed.error());
  }
  return KeyStore::SecretService;
}

void set_move_pause_for_tests(std::function<void()> pause) { move_pause() = std::move(pause); }

}  // namespace zarn::secrets
