// A passing outage must not sign the user out for good: only an answer that
// refuses the token itself deletes it.
#include "auth/Session.hpp"

#include <fmt/format.h>

#include "auth/AuthEvents.hpp"
#include "auth/TokenRequest.hpp"
#include "auth/UserProfile.hpp"

namespace zarn::auth {

std::expected<json, std::string> restore_session(const AuthServices& services) {
  if (!services.config.configured()) return json(nullptr);
  auto stored = read_refresh_token(services.keyring);
  // Any failed read counts as having no session, so the caller gets null rather than an error.
  if (!stored) return json(nullptr);

  auto tokens = request_tokens(services.config, {
                                                    {"grant_type", "refresh_token"},
                                                    {"client_id", services.config.client_id},
                                                    {"refresh_token", *stored},
                                                });
  if (!tokens) {
    const auto& error = tokens.error();
    // Network errors need their own test because is_transient covers only Rejected ones. A 503
    // keeps the stored token and reports "offline:", while a 400 falls through to the deletion
    // below.
    if (error.kind == TokenError::Kind::Network || error.is_transient())
      return std::unexpected(fmt::format("offline:{}", error.text));
    clear_refresh_token(services.keyring);
    return json(nullptr);
  }
  // When the answer brings no new refresh token, the stored one stays in place for the next start.
  if (tokens->refresh_token) (void)store_refresh_token(services.keyring, *tokens->refresh_token);
  return signed_in_payload(tokens->access_token, profile_from(tokens->id_token));
}

void sign_out(const AuthServices& services, AuthState* state, EventBus& events) {
  clear_refresh_token(services.keyring);
  // With the attempt dropped, a callback arriving later finds nothing pending and cannot complete
  // the sign-in.
  if (state) state->clear();
  events.emit(kAuthChanged, signed_out_payload());
}

}  // namespace zarn::auth
