// The one stored secret of the sign-in: the refresh token, in the kernel key
// retention service. The key is of type "user", described as
// "zarn:{service}:{account}", kept in the user's persistent keyring (which
// outlives the process, though not a reboot or three idle days) and linked
// into the session keyring. Only a possessor may read it. Every call opens
// the entry anew; nothing is cached in the process.
#pragma once
#include <expected>
#include <optional>
#include <string>

namespace zarn::auth {

inline constexpr const char* kKeyringService = "Tarnbeck-Zarn";
inline constexpr const char* kKeyringAccount = "auth0-refresh-token";

struct KeyringEntry {
  std::string service = kKeyringService;
  std::string account = kKeyringAccount;

  std::string description() const;
};

// Writes the token, replacing any earlier one; the keyring's error text on failure.
std::expected<void, std::string> store_refresh_token(const KeyringEntry& entry, const std::string& token);
// The stored token; the error text when there is none or it cannot be read.
std::expected<std::string, std::string> read_refresh_token(const KeyringEntry& entry);
// Deletes the entry from every keyring; all failures are ignored.
void clear_refresh_token(const KeyringEntry& entry);

}  // namespace zarn::auth
