#include "secrets/ProviderKeyStore.hpp"

#include "framework/core/Log.hpp"
#include "secrets/ProviderKeyring.hpp"
#include "secrets/SecretService.hpp"

namespace zarn::secrets {

namespace {

constexpr const char* kTarget = "zarnholt::secrets";

// Keys left in the kernel keyring (stored while no Secret Service answered,
// so newer than anything the service has) go to the service. A key the
// service refuses stays where it is, for the next try.
void move_kernel_keys_to_service() {
  auto kernel = read_provider_keys();
  if (!kernel) {
    log::warn(kTarget, "reading the kernel keyring for keys to move failed: {}", kernel.error());
    return;
  }
  for (const auto& [id, key] : *kernel) {
    if (auto stored = service_write_provider_key(id, key); !stored) {
      log::warn(kTarget, "moving the {} key to the Secret Service failed: {}", id, stored.error());
      continue;
    }
    if (auto removed = write_provider_key(id, ""); !removed) {
      log::warn(kTarget, "the {} key is in the Secret Service but stays in the kernel keyring: {}", id, removed.error());
      continue;
    }
    log::info(kTarget, "moved the {} key from the kernel keyring to the Secret Service", id);
  }
}

}  // namespace

std::string_view key_store_name(KeyStore store) {
  return store == KeyStore::SecretService ? "secret-service" : "kernel-keyring";
}

KeyStore current_key_store() { return secret_service_answers() ? KeyStore::SecretService : KeyStore::KernelKeyring; }

std::expected<KeysOnFile, std::string> load_provider_keys() {
  if (current_key_store() == KeyStore::KernelKeyring) {
    auto keys = read_provider_keys();
    if (!keys) return std::unexpected(keys.error());
    return KeysOnFile{KeyStore::KernelKeyring, std::move(*keys)};
  }
  move_kernel_keys_to_service();
  auto keys = service_read_provider_keys();
  if (!keys) return std::unexpected(keys.error());
  return KeysOnFile{KeyStore::SecretService, std::move(*keys)};
}

std::expected<KeyStore, std::string> store_provider_key(std::string_view id, std::string_view key) {
  if (current_key_store() == KeyStore::KernelKeyring) {
    if (auto written = write_provider_key(id, key); !written) return std::unexpected(written.error());
    return KeyStore::KernelKeyring;
  }
  if (auto written = service_write_provider_key(id, key); !written) return std::unexpected(written.error());
  // An older entry in the kernel keyring would otherwise move over this one.
  if (auto removed = write_provider_key(id, ""); !removed) {
    log::warn(kTarget, "removing the old {} key from the kernel keyring failed: {}", id, removed.error());
  }
  return KeyStore::SecretService;
}

}  // namespace zarn::secrets
