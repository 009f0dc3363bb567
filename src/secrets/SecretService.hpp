// Provider API keys in the desktop's Secret Service (the GNOME keyring or
// KWallet answer it on the session bus), through libsecret: one item per
// provider id in the default collection, with attributes naming the program
// and the provider. Items there are stored on disk by the keyring daemon, so
// they survive a reboot. Nothing is cached here and no key value is logged.
#pragma once
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace zarn::secrets {

// The attribute values every item carries.
inline constexpr std::string_view kSecretSchemaName = "org.tarnbeck.Zarn.ProviderKey";
inline constexpr std::string_view kSecretApplication = "Tarnbeck-Zarn";

// True when a Secret Service owns its name on the session bus now. The bus
// is asked without starting anything: a service that would have to be
// activated first (and might then wait for a password nobody types) does
// not count.
bool secret_service_answers();

// The keys on file among the known providers; missing ones are left out.
std::expected<std::map<std::string, std::string>, std::string> service_read_provider_keys();
// Stores (or replaces) the key; an empty key removes the item, and removing
// an absent one succeeds.
std::expected<void, std::string> service_write_provider_key(std::string_view id, std::string_view key);

}  // namespace zarn::secrets
