// The self-update: asks the release feed for a newer build, downloads it,
// checks its signature against the build's public key and only then puts it
// in place of the program file. It fails closed: without an https feed and
// a valid key it makes no request at all, and nothing is written before the
// download has been verified.
//
// Every call blocks (network, disk): run it on the blocking pool.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "framework/core/Json.hpp"
#include "updater/Manifest.hpp"

namespace zarn::updater {

struct UpdaterSettings {
  std::string endpoint;         // the feed's URL; empty: updates are off
  std::string pubkey;           // minisign public key (see Minisign.hpp); empty: updates are off
  std::string ca_file;          // trusted instead of the system store (tests)
  std::string current_version;  // the running program's
  std::filesystem::path executable;  // the program file to replace, as found at start
  long feed_connect_ms = 10'000;
  long feed_total_ms = 30'000;
  long download_connect_ms = 10'000;
  // A download that stalls below 1 KiB/s for 30 s is given up.
  long low_speed_bytes = 1024;
  long low_speed_seconds = 30;
  std::uint64_t max_download_bytes = 512ull << 20;
};

// A download's progress as the page's channel gets it:
// {"event":"Started","data":{"contentLength":N}} (no length when unknown),
// {"event":"Progress","data":{"chunkLength":n}}, {"event":"Finished"}.
using ProgressSink = std::function<void(const json& event)>;

class Updater {
 public:
  explicit Updater(UpdaterSettings settings);

  // The newer release for the page ({version, currentVersion, date, body,
  // rawJson, rid}), or null when the feed offers nothing newer.
  std::expected<json, std::string> check();
  // Downloads and verifies the release `rid` names; keeps it for install().
  std::expected<void, std::string> download(std::uint64_t rid, const ProgressSink& progress);
  // Puts the downloaded release in place of the program file.
  std::expected<void, std::string> install(std::uint64_t rid);
  std::expected<void, std::string> download_and_install(std::uint64_t rid, const ProgressSink& progress);

  const UpdaterSettings& settings() const { return settings_; }

 private:
  std::expected<Release, std::string> offered(std::uint64_t rid) const;

  UpdaterSettings settings_;
  mutable std::mutex mutex_;
  std::optional<Release> offer_;
  std::uint64_t offer_id_ = 0;
  std::optional<std::string> verified_;  // the downloaded, verified program file
  std::uint64_t verified_id_ = 0;
};

// "updates are not configured in this build" and the like, before any request.
std::expected<void, std::string> check_settings(const UpdaterSettings& settings);

}  // namespace zarn::updater
