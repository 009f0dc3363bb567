// The pending attempt is taken out before any check, so a callback consumes
// it whatever it says and a second one for the same attempt finds nothing.
// The state is checked first, in constant time: until it matches, nothing in
// the link is believed, so a stray "zarn://" link from some web page can
// neither sign in nor put its own words into the interface.
#include "auth/SignInCompletion.hpp"

#include <openssl/crypto.h>

#include <fmt/format.h>

#include "auth/AuthEvents.hpp"
#include "auth/CallbackQuery.hpp"
#include "auth/TokenRequest.hpp"
#include "auth/UserProfile.hpp"
#include "framework/core/Log.hpp"

namespace zarn::auth {

namespace {

bool same_state(const std::optional<std::string>& given, const std::string& expected) {
  if (!given || given->size() != expected.size()) return false;
  return CRYPTO_memcmp(given->data(), expected.data(), expected.size()) == 0;
}

}  // namespace

json complete_sign_in(const std::string& url, AuthState& state, const AuthServices& services) {
  auto params = parse_callback_query(url);
  auto pending = state.take();
  if (!pending) return sign_in_failed_payload(kNoLoginPending);
  if (!same_state(params.state, pending->state)) return sign_in_failed_payload(kStateMismatch);
  if (params.error) return sign_in_failed_payload(fmt::format("Sign-in failed: {}", *params.error));
  if (!params.code) return sign_in_failed_payload(kNoAuthorizationCode);

  auto tokens = request_tokens(services.config, {
                                                    {"grant_type", "authorization_code"},
                                                    {"client_id", services.config.client_id},
                                                    {"code_verifier", pending->code_verifier},
                                                    {"code", *params.code},
                                                    {"redirect_uri", std::string(kRedirectUri)},
                                                });
  if (!tokens) {
    const auto& error = tokens.error();
    if (error.kind == TokenError::Kind::Network)
      return sign_in_failed_payload(fmt::format("Sign-in failed: Network error: {}", error.text));
    return sign_in_failed_payload(fmt::format("Sign-in failed: {}", error.text));
  }

  if (tokens->refresh_token) {
    if (auto stored = store_refresh_token(services.keyring, *tokens->refresh_token); !stored)
      log::warn("zarnholt::auth", "keyring store failed: {}", stored.error());
  }
  return signed_in_payload(tokens->access_token, profile_from(tokens->id_token));
}

}  // namespace zarn::auth
