// The event request. Its URL carries the API secret in the query, so it is
// never logged, and neither is the body.
#include "analytics/Analytics.hpp"

#include <fmt/format.h>

#include <chrono>

#include "analytics/InstallId.hpp"

namespace zarn::analytics {

json event_params(const std::string& session_id, const std::string& app_version, const std::optional<json>& params) {
  json out = json::object();
  out["engagement_time_msec"] = 100;
  out["session_id"] = session_id;
  out["app_version"] = app_version;
  out["os"] = "linux";
  // Copied after the defaults so that the caller wins: a param "os" replaces "linux".
  if (params && params->is_object())
    for (const auto& [key, value] : params->items()) out[key] = value;
  return out;
}

std::string event_body(const std::string& install_id, const std::string& name, const json& params) {
  json body = json::object();
  body["client_id"] = install_id;
  // The collector gets a list of events, here always with one element.
  body["events"] = json::array({json{{"name", name}, {"params", params}}});
  return body.dump();
}

const std::string& Analytics::install_id() {
  // Later callers get the stored string without touching the file; the reference stays valid as
  // long as this object.
  std::call_once(install_once_, [this] { install_id_ = read_or_make_install_id(settings_.id_dir); });
  return install_id_;
}

const std::string& Analytics::session_id() {
  std::call_once(session_once_, [this] {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // The session id is the time of first use in whole seconds since 1970, so 1700000000.9 gives
    // "1700000000"; a clock set before 1970 gives "0".
    session_id_ = std::to_string(seconds.count() < 0 ? 0 : seconds.count());
  });
  return session_id_;
}

const http::Client* Analytics::client() {
  std::call_once(client_once_, [this] {
    http::ClientOptions options;  // no user agent of its own
    options.total_timeout_ms = settings_.timeout_ms;
    options.ca_file = settings_.ca_file;
    // A failed build still uses up the once-flag, so client() then returns null for the life of
    // this object and no later event is sent.
    if (auto built = http::Client::build(std::move(options))) client_.emplace(std::move(*built));
  });
  return client_ ? &*client_ : nullptr;
}

void Analytics::track(const std::string& name, const std::optional<json>& params) {
  // Must come before install_id(), which may create the id file; an unconfigured build has to
  // leave the disk alone.
  if (!settings_.configured()) return;
  auto body = event_body(install_id(), name, event_params(session_id(), settings_.app_version, params));
  auto url = fmt::format("https://{}/mp/collect?measurement_id={}&api_secret={}", settings_.collector_host,
                         settings_.measurement_id, settings_.api_secret);
  const http::Client* http = client();
  if (!http) return;
  (void)http->post(url, "application/json", body);  // the outcome is never reported
}

}  // namespace zarn::analytics
