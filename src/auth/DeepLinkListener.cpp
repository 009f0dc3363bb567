#include "auth/DeepLinkListener.hpp"

#include "auth/AuthEvents.hpp"
#include "auth/AuthServices.hpp"
#include "auth/AuthState.hpp"
#include "auth/SignInCompletion.hpp"
#include "base/url/AbsoluteUrl.hpp"

namespace zarn::auth {

std::vector<std::string> accepted_callbacks(const json& payload) {
  if (!payload.is_array()) return {};
  std::vector<std::string> urls;
  for (const auto& element : payload) {
    if (!element.is_string()) return {};
    // Each link as a URL parser writes it back (blanks encoded, the
    // scheme in lower case); nothing is decoded.
    auto url = url::parse_absolute_url(element.get_ref<const std::string&>());
    if (!url) return {};
    urls.push_back(std::move(url->written));
  }
  std::vector<std::string> callbacks;
  for (auto& url : urls)
    if (url.starts_with("zarn://")) callbacks.push_back(std::move(url));
  return callbacks;
}

void handle_deep_links(AppHandle& app, const json& payload) {
  auto callbacks = accepted_callbacks(payload);
  if (callbacks.empty()) return;
  auto state = app.state().get<AuthState>();
  auto services = app.state().get<AuthServices>();
  if (!services) return;  // no sign-in can have been started either
  for (auto& url : callbacks) {
    app.runtime().spawn_blocking([&app, state, services, url = std::move(url)] {
      // Without the record no attempt can be pending.
      AuthState none;
      auto payload = complete_sign_in(url, state ? *state : none, *services);
      app.events().emit(kAuthChanged, payload);
    });
  }
}

}  // namespace zarn::auth
