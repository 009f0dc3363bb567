// The one request both the code exchange and the session restore make: a
// form POST to the sign-in server's token endpoint. Its failure says whether
// any answer came back (Network: the caller may keep its token and try again
// later) or the server's answer was unusable (Rejected).
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "auth/AuthConfig.hpp"
#include "auth/UrlEncoding.hpp"

namespace zarn::auth {

struct TokenResponse {
  std::string access_token;
  std::optional<std::string> id_token;
  std::optional<std::string> refresh_token;
};

struct TokenError {
  enum class Kind { Network, Rejected };
  Kind kind = Kind::Network;
  std::string text;
  long status = 0;  // the answer's status when one came back

  // An answer that says "not now" rather than "never": a server error, a
  // request time-out or too many requests.
  bool is_transient() const { return kind == Kind::Rejected && (status >= 500 || status == 408 || status == 429); }
};

std::expected<TokenResponse, TokenError> request_tokens(const AuthConfig& config, const std::vector<FormField>& fields);

// The answer's body read as a token response (exposed for its tests).
std::expected<TokenResponse, TokenError> read_token_response(long status, const std::string& body);

}  // namespace zarn::auth
