/*
 * Watches two signals of a web view and keeps its top frame on addresses that begin with the app
 * prefix. The load-changed handler stops a load whose address is already seen to be foreign; the
 * decide-policy handler catches the rest at the response and refuses new windows. Both pass the
 * refused address to hand_off, which gives web addresses to the opener and logs the others. One
 * Policy serves both handlers and belongs to the view.
 */
#include "framework/gtk/MainViewPolicy.hpp"

#include <gio/gio.h>

#include <string_view>

#include "framework/core/Log.hpp"

namespace zarn::framework {

namespace {

constexpr const char* kLogTarget = "zarn_framework::window";

struct Policy {
  std::string app_prefix;
  ExternalOpener open_external;
};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool in_app(const Policy& policy, const char* uri) { return uri && std::string_view(uri).starts_with(policy.app_prefix); }

void hand_off(const Policy& policy, const char* uri, const char* what) {
  if (is_web_address(uri)) {
    log::info(kLogTarget, "{} handed to the browser", what);
    if (policy.open_external) policy.open_external(uri);
  } else {
    log::warn(kLogTarget, "{} refused: {}", what, uri ? uri : "(no address)");
  }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  const auto* policy = static_cast<Policy*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Ignoring the decision goes together with returning TRUE, which stops the default handler
    // from deciding it again. An address of the app gets no window either: hand_off opens only
    // http and https.
    webkit_policy_decision_ignore(decision);
    hand_off(*policy, uri.c_str(), "a new window");
    return TRUE;
  }
  // The navigation decision does not say whether it is the top frame's; the
  // response decision does, and comes before anything commits.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // Responses for inner frames and subresources are left to the engine's default handling; only
    // the top document is checked.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    std::string uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (in_app(*policy, uri.c_str())) return FALSE;
    webkit_policy_decision_ignore(decision);
    hand_off(*policy, uri.c_str(), "a navigation away from the app");
    return TRUE;
  }
  return FALSE;
}

// The top frame's loads: one that is seen to start anywhere but the app is
// stopped at once and handed off (a cross-origin load may still show the old
// address here; its response decision then refuses it).
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  const auto* policy = static_cast<Policy*>(data);
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_REDIRECTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (in_app(*policy, uri)) return;
  // Copied first, as the view owns the string and stopping the load may change its address.
  std::string target = uri ? uri : "";
  webkit_web_view_stop_loading(view);
  hand_off(*policy, target.empty() ? nullptr : target.c_str(), "a navigation away from the app");
}

}  // namespace

bool is_web_address(const char* uri) {
  return uri && (starts_with_ignoring_case(uri, "http://") || starts_with_ignoring_case(uri, "https://"));
}

void attach_main_view_policy(WebKitWebView* view, std::string app_prefix, ExternalOpener open_external) {
  auto* policy = new Policy{std::move(app_prefix), std::move(open_external)};
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), policy);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), policy);
  // The view frees the policy when it is finalized, so the pointer given to both handlers stays
  // valid as long as they can run.
  g_object_set_data_full(G_OBJECT(view), "zarn-main-view-policy", policy,
                         [](gpointer data) { delete static_cast<Policy*>(data); });
}

ExternalOpener desktop_browser() {
  return [](const std::string& url) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return;
    log::warn(kLogTarget, "the browser did not open: {}", error ? error->message : "unknown error");
    if (error) g_error_free(error);
  };
}

}  // namespace zarn::framework
