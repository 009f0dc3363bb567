// The keyring side of the provider keys, on libkeyutils.
#include "secrets/ProviderKeyring.hpp"

#include <keyutils.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <fmt/format.h>

namespace zarn::secrets {

namespace {

constexpr const char* kKeyType = "user";

std::string errno_text() { return std::strerror(errno); }

bool is_gone(int error) { return error == ENOKEY || error == EKEYEXPIRED || error == EKEYREVOKED; }

// A key in the user keyring grants its owner only "view" unless the caller
// possesses it, which takes the user keyring being reachable from the
// session keyring. A login session links it already; a fresh session (a
// service, a test) does not, so it is linked here, as a login would.
std::expected<void, std::string> possess_user_keyring() {
  if (keyctl_link(KEY_SPEC_USER_KEYRING, KEY_SPEC_SESSION_KEYRING) < 0) return std::unexpected(errno_text());
  return {};
}

// The key's serial, 0 when there is none on file.
std::expected<key_serial_t, std::string> find_key(const std::string& description) {
  long id = keyctl_search(KEY_SPEC_USER_KEYRING, kKeyType, description.c_str(), 0);
  if (id >= 0) return static_cast<key_serial_t>(id);
  // An expired or revoked key is as good as none.
  if (is_gone(errno)) return 0;
  return std::unexpected(errno_text());
}

// The key's value; none when it went away since it was found.
std::expected<std::optional<std::string>, std::string> read_key(key_serial_t key) {
  void* buffer = nullptr;
  long size = keyctl_read_alloc(key, &buffer);
  if (size < 0) {
    if (is_gone(errno)) return std::nullopt;
    return std::unexpected(errno_text());
  }
  std::unique_ptr<void, decltype(&std::free)> owned(buffer, &std::free);
  return std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(size));
}

}  // namespace

bool is_known_provider(std::string_view id) {
  return std::find(kProviderIds.begin(), kProviderIds.end(), id) != kProviderIds.end();
}

std::string provider_key_description(std::string_view id) {
  return fmt::format("{}:provider-key:{}", kKeyringService, id);
}

std::expected<std::map<std::string, std::string>, std::string> read_provider_keys() {
  if (auto linked = possess_user_keyring(); !linked) return std::unexpected(linked.error());
  std::map<std::string, std::string> keys;
  for (auto id : kProviderIds) {
    auto key = find_key(provider_key_description(id));
    if (!key) return std::unexpected(key.error());
    if (*key == 0) continue;
    auto value = read_key(*key);
    if (!value) return std::unexpected(value.error());
    if (*value) keys.emplace(std::string(id), std::move(**value));
  }
  return keys;
}

std::expected<void, std::string> write_provider_key(std::string_view id, std::string_view key) {
  if (auto linked = possess_user_keyring(); !linked) return std::unexpected(linked.error());
  auto description = provider_key_description(id);
  if (key.empty()) {
    auto found = find_key(description);
    if (!found) return std::unexpected(found.error());
    if (*found == 0) return {};
    // Invalidation takes the key out of every keyring at once.
    if (keyctl_invalidate(*found) < 0 && errno != ENOKEY) return std::unexpected(errno_text());
    return {};
  }
  // Adding a key of a description the keyring already holds updates that key
  // in place: one entry, the latest value.
  if (add_key(kKeyType, description.c_str(), key.data(), key.size(), KEY_SPEC_USER_KEYRING) < 0) {
    return std::unexpected(errno_text());
  }
  return {};
}

}  // namespace zarn::secrets
