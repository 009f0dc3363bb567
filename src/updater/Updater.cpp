/*
 * Runs a self-update in three steps joined by an offer number, the rid. check() reads the feed,
 * compares the signed version with the running one and stores a newer release under a fresh rid;
 * download() fetches that release and keeps its bytes once the signature holds; install() takes
 * those bytes and hands them over to replace the program file. The mutex guards the stored offer
 * and the verified bytes, and is not held during a request or the file replacement.
 */
#include "updater/Updater.hpp"

#include "base/http/HttpClient.hpp"
#include "updater/Installer.hpp"
#include "updater/Minisign.hpp"
#include "updater/Version.hpp"

namespace zarn::updater {

namespace {

// Bytes are gathered until at least this many are waiting, so the page is not sent an event per
// network chunk. With chunks of 40,000 bytes, the first is held back and the second brings the sum
// to 80,000, past 65,536, so one event reports 80,000.
constexpr std::uint64_t kProgressStep = 64 * 1024;

std::string failure_text(const http::Failure& failure) { return failure.text; }

// What both of the updater's requests ask of their client: https only, also
// on redirects, trusting the settings' CA file where one is named (tests).
http::ClientOptions release_limits(const UpdaterSettings& settings) {
  http::ClientOptions limits;
  limits.https_only = true;
  limits.ca_file = settings.ca_file;
  return limits;
}

// The version the release's signature vouches for, read from its trusted
// comment once the global signature over that comment holds.
std::expected<Version, std::string> signed_version_of(const Release& release, const std::string& pubkey) {
  auto key = parse_public_key(pubkey);
  if (!key) return std::unexpected(key.error());
  auto signature = parse_signature(release.signature);
  if (!signature) return std::unexpected(signature.error());
  // Must succeed before the comment is read: until then the version in it is just text from the
  // feed.
  if (auto ok = verify_trusted_comment(*key, *signature); !ok) return std::unexpected(ok.error());
  auto text = version_in_trusted_comment(signature->trusted_comment);
  // A comment without a version and one whose version does not parse both end as an empty
  // optional, and so in the same error.
  auto version = text ? parse_version(*text) : std::nullopt;
  if (!version) return std::unexpected(std::string("the update's signature names no version in its trusted comment"));
  return *version;
}

}  // namespace

std::expected<void, std::string> check_settings(const UpdaterSettings& s) {
  if (s.endpoint.empty() || s.pubkey.empty()) return std::unexpected(std::string("updates are not configured in this build"));
  if (!s.endpoint.starts_with("https://")) return std::unexpected(std::string("the release feed must be an https address"));
  if (auto key = parse_public_key(s.pubkey); !key) return std::unexpected(key.error());
  // check() dereferences its own parse of this text without testing it, which relies on this line
  // having passed.
  if (!parse_version(s.current_version)) return std::unexpected("this build's version \"" + s.current_version + "\" is not a version");
  return {};
}

Updater::Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

std::expected<json, std::string> Updater::check() {
  if (auto ok = check_settings(settings_); !ok) return std::unexpected(ok.error());
  auto limits = release_limits(settings_);
  limits.connect_timeout_ms = settings_.feed_connect_ms;
  limits.total_timeout_ms = settings_.feed_total_ms;
  // The feed's answer is held to 1 MiB, separately from the much larger limit for the program
  // download.
  limits.max_body_bytes = 1 << 20;
  auto client = http::fetch_client(std::move(limits));
  if (!client) return std::unexpected(client.error());
  auto answer = client->get(settings_.endpoint);
  if (!answer) return std::unexpected("could not reach the release feed: " + failure_text(answer.error()));
  if (!answer->is_success()) return std::unexpected("the release feed answered " + http::status_text(answer->status));
  auto release = parse_manifest(answer->body);
  if (!release) return std::unexpected(release.error());

  // The feed's own version is not signed: the one compared is the version
  // the signature's trusted comment names, and the feed must agree with it.
  // Otherwise an older release signed with the same key could be offered as
  // a newer one and installed over this build.
  auto signed_version = signed_version_of(*release, settings_.pubkey);
  if (!signed_version) return std::unexpected(signed_version.error());
  auto offered_version = parse_version(release->version);
  if (compare_versions(*signed_version, *offered_version) != 0)
    return std::unexpected("the release feed offers version " + release->version +
                           " but its signature is for another version");
  auto current = parse_version(settings_.current_version);
  // Equal counts as nothing new. For a running 1.3.0, a signed 1.3.0 or 1.3.0-beta.2 gives null,
  // while 1.3.1 goes on to be offered.
  if (compare_versions(*signed_version, *current) <= 0) return json(nullptr);

  std::lock_guard lock(mutex_);
  offer_ = *release;
  // The first offer gets rid 1. Raising the number makes offered() reject the rid of an earlier
  // check, so a page cannot start downloading a release that has since been superseded.
  offer_id_ += 1;
  // Bytes kept for an earlier offer are dropped, so the new offer has to be downloaded before
  // install() accepts it.
  verified_.reset();
  json record = json::object();
  record["version"] = release->version;
  record["currentVersion"] = settings_.current_version;
  record["date"] = release->pub_date.empty() ? json(nullptr) : json(release->pub_date);
  record["body"] = release->notes;
  record["rawJson"] = release->raw;
  record["rid"] = offer_id_;
  return record;
}

std::expected<Release, std::string> Updater::offered(std::uint64_t rid) const {
  std::lock_guard lock(mutex_);
  if (!offer_ || rid != offer_id_) return std::unexpected(std::string("this update is no longer on offer: check again"));
  // Returns a copy, so the download can work from it without the lock while another check()
  // replaces the stored offer.
  return *offer_;
}

std::expected<void, std::string> Updater::download(std::uint64_t rid, const ProgressSink& progress) {
  if (auto ok = check_settings(settings_); !ok) return std::unexpected(ok.error());
  auto release = offered(rid);
  if (!release) return std::unexpected(release.error());
  // Needs no test of its own: check_settings() has just parsed the same key, and settings_ does
  // not change after construction.
  auto key = parse_public_key(settings_.pubkey);
  auto signature = parse_signature(release->signature);
  if (!signature) return std::unexpected(signature.error());
  // Comparing key ids first saves fetching a whole program file that this key could not verify
  // anyway.
  if (key->key_id != signature->key_id)
    return std::unexpected(std::string("the update is signed with a different key than this build trusts"));

  auto limits = release_limits(settings_);
  limits.connect_timeout_ms = settings_.download_connect_ms;
  // There is no total timeout here, unlike for the feed: a slow but steady download of a large
  // file may finish, and only a stalled one is given up.
  limits.low_speed_limit_bytes = settings_.low_speed_bytes;
  limits.low_speed_time_s = settings_.low_speed_seconds;
  limits.max_body_bytes = settings_.max_download_bytes;
  auto client = http::fetch_client(std::move(limits));
  if (!client) return std::unexpected(client.error());

  bool started = false;
  std::uint64_t unreported = 0;
  auto send = [&](json event) { if (progress) progress(event); };
  // An unknown length leaves "contentLength" out, so the page can tell it apart from a length of
  // zero.
  auto start = [&](std::optional<std::uint64_t> length) {
    started = true;
    json data = json::object();
    if (length) data["contentLength"] = *length;
    send({{"event", "Started"}, {"data", data}});
  };
  auto flush = [&] {
    if (unreported == 0) return;
    send({{"event", "Progress"}, {"data", {{"chunkLength", unreported}}}});
    unreported = 0;
  };
  http::BodyProgress watch{start, [&](std::size_t n) {
                             unreported += n;
                             if (unreported >= kProgressStep) flush();
                           }};
  auto answer = client->get(release->url, watch);
  // Reports the remainder below the step size, so the chunk lengths add up to all the bytes
  // counted. It runs before the result is examined, so a failed download reports its last bytes as
  // well.
  flush();
  if (!answer) return std::unexpected("the download failed: " + failure_text(answer.error()));
  if (!answer->is_success()) return std::unexpected("the download failed: " + http::status_text(answer->status));
  // If the client never announced a body, the page still gets its "Started" before "Finished".
  if (!started) start(0);

  // The bytes are stored only after this passes, so whatever install() finds in verified_ has
  // matched the signature.
  if (auto ok = verify(*key, *signature, answer->body); !ok) return std::unexpected(ok.error());
  send({{"event", "Finished"}});
  std::lock_guard lock(mutex_);
  verified_ = std::move(answer->body);
  verified_id_ = rid;
  return {};
}

std::expected<void, std::string> Updater::install(std::uint64_t rid) {
  std::string bytes;
  {
    std::lock_guard lock(mutex_);
    if (!verified_ || verified_id_ != rid) return std::unexpected(std::string("download the update before installing it"));
    // The bytes are moved out under the lock, so two simultaneous calls cannot both install them.
    // They are gone afterwards even if the installation fails, and another attempt needs a new
    // download.
    bytes = std::move(*verified_);
    verified_.reset();
  }
  if (settings_.executable.empty()) return std::unexpected(std::string("cannot install update: the program file is unknown"));
  return replace_executable(settings_.executable, bytes);
}

std::expected<void, std::string> Updater::download_and_install(std::uint64_t rid, const ProgressSink& progress) {
  if (auto ok = download(rid, progress); !ok) return ok;
  return install(rid);
}

}  // namespace zarn::updater
