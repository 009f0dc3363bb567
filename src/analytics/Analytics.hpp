// Usage events: `track_event` posts one event to the analytics collector,
// tagged with the install id and a session id. Sending is fire-and-forget:
// nothing about an event is ever reported back. The collector, measurement id
// and API secret are build settings; a build without them (every development
// and CI build) sends nothing, touches no file and makes no network attempt.
#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/http/HttpClient.hpp"
#include "framework/core/AppHandle.hpp"
#include "framework/core/Json.hpp"

namespace zarn::analytics {

struct AnalyticsSettings {
  std::string collector_host;  // "host" or "host:port"
  std::string measurement_id;
  std::string api_secret;
  std::string ca_file;         // trusted instead of the system store (tests)
  long timeout_ms = 5000;      // total limit of one event's request
  std::filesystem::path id_dir;  // where "telemetry-id" is kept
  std::string app_version;

  bool configured() const { return !collector_host.empty() && !measurement_id.empty() && !api_secret.empty(); }
};

// The build's own settings: the compiled-in collector constants, the id file
// in the data directory (the temporary directory when there is none).
AnalyticsSettings build_analytics_settings(const AppPaths& paths);

// The event parameters: the defaults, then every member of `params` when it
// is an object (other kinds are ignored).
json event_params(const std::string& session_id, const std::string& app_version, const std::optional<json>& params);
// The request body, compact with members sorted by name.
std::string event_body(const std::string& install_id, const std::string& name, const json& params);

// The per-process analytics record. The install id, the session id and the
// client are made at the first event, exactly once even when first events race.
class Analytics {
 public:
  explicit Analytics(AnalyticsSettings settings) : settings_(std::move(settings)) {}

  // Sends one event and waits for the attempt to end (at most the time
  // limit); every failure is ignored. Call it off the main thread.
  void track(const std::string& name, const std::optional<json>& params);

  const std::string& install_id();
  const std::string& session_id();

 private:
  const http::Client* client();

  AnalyticsSettings settings_;
  std::once_flag install_once_, session_once_, client_once_;
  std::string install_id_, session_id_;
  std::optional<http::Client> client_;
};

}  // namespace zarn::analytics
