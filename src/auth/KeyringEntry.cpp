#include "auth/KeyringEntry.hpp"

#include <keyutils.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace zarn::auth {

namespace {

constexpr const char* kKeyType = "user";
// Possessor: view, read, write, search, link, setattr; the user: view only;
// group and others: nothing.
constexpr key_perm_t kKeyPermissions = 0x3f010000;

std::string errno_text(const char* what) { return fmt::format("{}: {}", what, std::strerror(errno)); }

// Links the user's persistent keyring into the session keyring, which makes
// this process its possessor (and so a possessor of the keys in it).
std::expected<key_serial_t, std::string> persistent_keyring() {
  long id = keyctl_get_persistent(-1, KEY_SPEC_SESSION_KEYRING);
  if (id < 0) return std::unexpected(errno_text("persistent keyring"));
  return static_cast<key_serial_t>(id);
}

std::expected<key_serial_t, std::string> find_key(const KeyringEntry& entry) {
  (void)persistent_keyring();  // a keyring without it may still hold the key
  long id = keyctl_search(KEY_SPEC_SESSION_KEYRING, kKeyType, entry.description().c_str(), 0);
  if (id < 0) return std::unexpected(errno_text("no stored token"));
  return static_cast<key_serial_t>(id);
}

}  // namespace

std::string KeyringEntry::description() const { return fmt::format("zarn:{}:{}", service, account); }

std::expected<void, std::string> store_refresh_token(const KeyringEntry& entry, const std::string& token) {
  auto persistent = persistent_keyring();
  if (!persistent) return std::unexpected(persistent.error());
  // Adding to a keyring that already holds a key of this description updates
  // that key in place, so there is never more than one.
  key_serial_t key = add_key(kKeyType, entry.description().c_str(), token.data(), token.size(), *persistent);
  if (key < 0) return std::unexpected(errno_text("add key"));
  if (keyctl_setperm(key, kKeyPermissions) < 0) return std::unexpected(errno_text("set key permissions"));
  // Linking displaces a same-described key left in the session keyring.
  if (keyctl_link(key, KEY_SPEC_SESSION_KEYRING) < 0) return std::unexpected(errno_text("link key"));
  return {};
}

std::expected<std::string, std::string> read_refresh_token(const KeyringEntry& entry) {
  auto key = find_key(entry);
  if (!key) return std::unexpected(key.error());
  void* buffer = nullptr;
  long size = keyctl_read_alloc(*key, &buffer);
  if (size < 0) return std::unexpected(errno_text("read key"));
  std::string token(static_cast<const char*>(buffer), static_cast<std::size_t>(size));
  std::free(buffer);
  return token;
}

void clear_refresh_token(const KeyringEntry& entry) {
  // Invalidation removes the key from every keyring at once; a few rounds
  // cover a stray second key of the same description in another keyring.
  for (int round = 0; round < 4; ++round) {
    auto key = find_key(entry);
    if (!key || keyctl_invalidate(*key) < 0) return;
  }
}

}  // namespace zarn::auth
