// Provider API keys live only in memory (the interface) and in the kernel
// key retention service: one "user" key per provider in the user keyring,
// described "Tarnbeck-Zarn:provider-key:<id>", which outlives the process.
// Every call goes to the kernel; nothing is cached here, and no key value is
// ever logged.
#pragma once
#include <array>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace zarn::secrets {

inline constexpr std::string_view kKeyringService = "Tarnbeck-Zarn";
inline constexpr std::array<std::string_view, 5> kProviderIds = {"zai-glm", "deepseek", "kimi", "custom", "zarn"};

bool is_known_provider(std::string_view id);
// "Tarnbeck-Zarn:provider-key:<id>"
std::string provider_key_description(std::string_view id);

// The keys on file among the known providers; missing ones are left out.
// The error is the kernel's text.
std::expected<std::map<std::string, std::string>, std::string> read_provider_keys();
// Stores (or replaces) the key; an empty key removes the entry, and removing
// an absent one succeeds. The id must be known (checked by the caller).
std::expected<void, std::string> write_provider_key(std::string_view id, std::string_view key);

}  // namespace zarn::secrets
