// Nothing of a request or its answer is logged: the body carries the code,
// the verifier or the refresh token, and the answer the new tokens.
#include "auth/TokenRequest.hpp"

#include <fmt/format.h>

#include "base/http/HttpClient.hpp"
#include "framework/core/Json.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::auth {

namespace {

// Status 0 marks that no HTTP answer exists.
TokenError network(std::string text) { return TokenError{TokenError::Kind::Network, std::move(text), 0}; }
TokenError rejected(std::string text, long status) {
  return TokenError{TokenError::Kind::Rejected, std::move(text), status};
}

// A member of the wrong type, such as a number or null, reads the same as a missing one.
std::optional<std::string> text_member(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// The status is judged before the body is parsed, so an error page that is not JSON still yields
// its status and text. Every failure here is Rejected and keeps the status, which is_transient
// later reads: 429 counts as transient, 400 does not.
std::expected<TokenResponse, TokenError> read_token_response(long status, const std::string& body) {
  if (status < 200 || status > 299)
    return std::unexpected(
        rejected(fmt::format("{}: {}", http::status_text(status), text::decode_lossy_utf8(body)), status));
  json parsed;
  try {
    parsed = json::parse(body);
  } catch (const json::exception& e) {
    return std::unexpected(rejected(text::decode_lossy_utf8(e.what()), status));  // it may quote raw bytes
  }
  auto access = parsed.is_object() ? text_member(parsed, "access_token") : std::nullopt;
  if (!access) return std::unexpected(rejected("no access_token in response", status));
  // Only the access token is required; the other two stay empty when absent, and callers must
  // check them.
  return TokenResponse{*access, text_member(parsed, "id_token"), text_member(parsed, "refresh_token")};
}

// Failures before an answer arrives, including a missing configuration or a client that cannot be
// built, are reported as Network. Once the server answers, whatever the status,
// read_token_response decides.
std::expected<TokenResponse, TokenError> request_tokens(const AuthConfig& config,
                                                        const std::vector<FormField>& fields) {
  if (!config.configured()) return std::unexpected(network(std::string(kNotConfigured)));
  http::ClientOptions options;
  http::apply_app_user_agent(options);
  options.connect_timeout_ms = config.connect_timeout_ms;
  options.total_timeout_ms = config.total_timeout_ms;
  options.ca_file = config.ca_file;
  auto client = http::Client::build(std::move(options));
  if (!client) return std::unexpected(network(client.error()));

  auto url = fmt::format("https://{}/oauth/token", config.host);
  // Form encoding matters here: a "+" or "&" inside a code or token would otherwise be read as a
  // space or a field break.
  auto answer = client->post(url, "application/x-www-form-urlencoded", form_urlencode(fields));
  if (!answer) return std::unexpected(network(answer.error().text));
  return read_token_response(answer->status, answer->body);
}

}  // namespace zarn::auth
