// Where the sign-in server is and who we are to it. Both values are build
// settings kept out of the repository; a build without them (every
// development and CI build) refuses to sign in and never touches the network.
#pragma once
#include <string>
#include <string_view>

namespace zarn::auth {

inline constexpr std::string_view kRedirectUri = "zarn://auth/callback";
inline constexpr std::string_view kScope = "openid profile email offline_access";
inline constexpr std::string_view kNotConfigured = "sign-in is not configured in this build";

struct AuthConfig {
  std::string host;       // "host" or "host:port" of the sign-in server
  std::string client_id;  // public client: PKCE, no secret
  std::string ca_file;    // trusted instead of the system store (tests)
  // A server that accepts and then stalls must not leave a call unanswered.
  long connect_timeout_ms = 10'000;
  long total_timeout_ms = 30'000;

  bool configured() const { return !host.empty() && !client_id.empty(); }
};

}  // namespace zarn::auth
