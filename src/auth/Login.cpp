// The authorize URL carries the challenge and the state, never the verifier;
// it is not logged all the same, since the state must stay unguessable.
#include "auth/Login.hpp"

#include <fmt/format.h>

#include "auth/UrlEncoding.hpp"

namespace zarn::auth {

std::string authorize_url(const AuthConfig& config, const PkceSecrets& secrets) {
  return fmt::format(
      "https://{}/authorize?response_type=code&client_id={}&redirect_uri={}&scope={}&code_challenge={}"
      "&code_challenge_method=S256&state={}&prompt=login",
      config.host, percent_encode_unreserved(config.client_id), percent_encode_unreserved(kRedirectUri),
      percent_encode_unreserved(kScope), percent_encode_unreserved(secrets.code_challenge),
      percent_encode_unreserved(secrets.state));
}

std::expected<void, std::string> begin_login(AuthState& state, const AuthServices& services) {
  if (!services.config.configured()) return std::unexpected(std::string(kNotConfigured));
  auto secrets = make_pkce_secrets(services.random);
  if (!secrets) return std::unexpected(secrets.error());
  state.replace(PendingLogin{secrets->code_verifier, secrets->state});
  auto url = authorize_url(services.config, *secrets);
  if (auto opened = services.open_url(url); !opened)
    return std::unexpected(fmt::format("could not open the browser: {}", opened.error()));
  return {};
}

}  // namespace zarn::auth
