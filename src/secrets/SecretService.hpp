// Provider API keys in the desktop's Secret Service (the GNOME keyring or
// KWallet answer it on the session bus), through libsecret: one item per
// provider id in the default collection, with attributes naming the program
// and the provider. Items there are stored on disk by the keyring daemon, so
// they survive a reboot. Nothing is cached here and no key value is logged.
#pragma once
#include <chrono>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace zarn::secrets {

// The attribute values every item carries.
inline constexpr std::string_view kSecretSchemaName = "org.tarnbeck.Zarn.ProviderKey";
inline constexpr std::string_view kSecretApplication = "Tarnbeck-Zarn";

// What a key operation answers while the keyring stays locked: its unlock
// prompt was dismissed, or not answered within the prompt limit.
inline constexpr std::string_view kKeyringLockedError = "keyring locked: the unlock prompt was dismissed or not answered";
inline bool is_keyring_locked(std::string_view error) { return error.starts_with("keyring locked"); }

// True when a Secret Service owns its name on the session bus, once D-Bus
// was asked to start one where one can be started on demand (as the
// desktop's own programs start it). False only when none answers or can
// be started.
bool secret_service_answers();
// Whether one owns its name now, starting nothing.
bool secret_service_running();

// How long an unlock prompt may stay unanswered before the operation gives
// up as locked (2 minutes; tests shorten it).
void set_unlock_prompt_limit(std::chrono::milliseconds limit);

// The keys on file among the known providers; missing ones are left out.
std::expected<std::map<std::string, std::string>, std::string> service_read_provider_keys();
// Stores (or replaces) the key; an empty key removes the item, and removing
// an absent one succeeds. Both first unlock the default collection, with at
// most one prompt, and answer kKeyringLockedError when it stays locked.
std::expected<void, std::string> service_write_provider_key(std::string_view id, std::string_view key);

}  // namespace zarn::secrets
