// Every request is https only (redirects too) with verified TLS: over http
// anyone on the network could swap an archive and the digest it is checked
// against. The bodies are capped. Log lines name URLs without their query, which may
// carry a signature or token.
#include "extensions/ExtensionStore.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <system_error>

#include "base/http/HttpClient.hpp"
#include "extensions/ExtensionListing.hpp"
#include "extensions/ExtensionPaths.hpp"
#include "extensions/ExtensionState.hpp"
#include "framework/core/Log.hpp"
#include "base/text/Utf8Text.hpp"
#include "base/url/AbsoluteUrl.hpp"
#include "extensions/CatalogAddress.hpp"

namespace zarn::extensions {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogTarget = "zarnholt_lib::extensions";

// Only exact multiples are shown in MiB, so a limit is never rounded in a message: 2097152 gives
// "2 MiB", 2097153 gives "2097153 bytes".
std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t MiB = 1ull << 20;
  if (bytes >= MiB && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// The id becomes a folder name directly under the user root, so only ASCII letters, digits, "_",
// "." and "-" are let through. "my-ext_1.2" passes; "a/b" is refused for its separator.
bool unsafe_id(const std::string& id) {
  if (id.empty() || id == "." || id == ".." || id.size() > 128) return true;
  // A leading "." would make a hidden folder that no listing shows and no removal reaches.
  if (id.front() == '.') return true;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == '-';
    if (!ok) return true;
  }
  return false;
}

std::string trim_ascii_blanks(const std::string& s) {
  const char* blanks = " \t\n\v\f\r";
  auto first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // A non-blank character exists here, so the last one is found as well. For "  ab\n" first is 2
  // and the last is 3, which gives a length of 2.
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Lets a digest written in upper case match the lower-case one from sha256_hex, without depending
// on the locale.
bool equal_ignoring_ascii_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Holds an id's install slot for the life of one install.
class InstallSlot {
 public:
  InstallSlot(ExtensionState& state, std::string id) : state_(state), id_(std::move(id)) {
    held_ = state_.begin_install(id_);
  }
  ~InstallSlot() {
    // Only the slot that made the claim gives it back; otherwise a refused second install would
    // free the id while the first is still running.
    if (held_) state_.end_install(id_);
  }
  bool held() const { return held_; }

 private:
  ExtensionState& state_;
  std::string id_;
  bool held_ = false;
};

// Serves to give an early refusal with its own message. An address that does not parse gives false
// and goes on to the client, which is itself set to https only.
bool is_plain_http(const std::string& url) {
  auto parsed = url::parse_absolute_url(url);
  return parsed && parsed->scheme == "http";
}

}  // namespace

StoreLimits store_limits(AppHandle& app) {
  // A registered record replaces the defaults as a whole, ca_file included, so the environment is
  // not consulted in that case.
  if (auto record = app.state().get<StoreLimits>()) return *record;
  StoreLimits limits;
  limits.ca_file = test_store_authority();
  return limits;
}

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string out;
  // Two digits per byte keep leading zeros: 0x0a becomes "0a". The 32 bytes of SHA-256 thus give
  // 64 characters.
  for (unsigned int i = 0; i < length; ++i) out += fmt::format("{:02x}", digest[i]);
  return out;
}

// The store's client: one request of at most `max_bytes`, ended after
// `total_timeout_ms`.
std::expected<http::Client, std::string> store_client(const StoreLimits& limits, long total_timeout_ms,
                                                      std::uint64_t max_bytes) {
  http::ClientOptions options;
  options.connect_timeout_ms = limits.connect_timeout_ms;
  options.total_timeout_ms = total_timeout_ms;
  options.max_body_bytes = max_bytes;
  options.ca_file = limits.ca_file;
  options.https_only = true;
  return http::fetch_client(std::move(options));
}

std::expected<std::string, std::string> fetch_catalog(AppHandle& app, const std::string& url) {
  log::info(kLogTarget, "ext catalog fetch: {}", url::url_for_log(url));
  if (is_plain_http(url)) {
    log::warn(kLogTarget, "ext catalog fetch refused: not https");
    return std::unexpected(std::string(
        "fetch failed: the catalog is fetched over https only (over http anyone on the network could change it)"));
  }
  auto limits = store_limits(app);
  auto client = store_client(limits, limits.catalog_timeout_ms, limits.catalog_max_bytes);
  if (!client) return std::unexpected(client.error());

  auto result = client->get(url);
  if (!result && result.error().kind == http::Failure::Kind::TooLarge)
    return std::unexpected("catalog is larger than " + size_text(limits.catalog_max_bytes));
  // A failure within the body is held back here, because the status is already known by then and
  // may explain it better.
  if (!result && !result.error().in_body) {
    log::warn(kLogTarget, "ext catalog fetch failed: {}", result.error().text);
    return std::unexpected("fetch failed: " + result.error().text);
  }
  // Taken from the error when the body broke off, so a 500 with a cut body is reported by its
  // status and not as a read failure.
  long status = result ? result->status : result.error().status;
  if (status < 200 || status > 299) {
    log::warn(kLogTarget, "ext catalog returned {}", http::status_text(status));
    return std::unexpected("catalog returned " + http::status_text(status));
  }
  // Reached with a 2xx status whose body could not be read in full.
  if (!result) return std::unexpected(result.error().text);
  // Invalid bytes are replaced because the text goes into a JSON reply, which must be UTF-8.
  return text::decode_lossy_utf8(result->body);
}

std::expected<ExtensionInfo, std::string> install_extension(AppHandle& app, const std::string& url,
                                                            const std::string& sha256, const std::string& id) {
  // Has to come before the id is joined to the root below, and before it is used as the key of the
  // install slot.
  if (unsafe_id(id)) return std::unexpected("unsafe extension id: " + id);
  auto root = user_extensions_dir(app.paths());
  if (!root) return std::unexpected(std::string("could not resolve the extensions directory"));
  fs::path destination = *root / id;
  // Must stay a named local: it holds the id until the function returns, so every exit below
  // releases it and the claim covers download, unpacking and listing.
  InstallSlot slot(extension_state(app), id);
  if (!slot.held()) return std::unexpected("an install of " + id + " is already in progress");

  log::info(kLogTarget, "ext install: downloading {} from {}", id, url::url_for_log(url));
  if (is_plain_http(url)) {
    log::warn(kLogTarget, "ext install: download refused for {}: not https", id);
    return std::unexpected(std::string("download failed: extensions are downloaded over https only (over http anyone "
                                       "on the network could change the archive)"));
  }
  auto limits = store_limits(app);
  auto client = store_client(limits, limits.download_timeout_ms, limits.archive_max_bytes);
  if (!client) return std::unexpected(client.error());

  auto result = client->get(url);
  if (!result && result.error().kind == http::Failure::Kind::TooLarge) {
    log::warn(kLogTarget, "ext install: download failed for {}: archive too large", id);
    return std::unexpected("archive is larger than " + size_text(limits.archive_max_bytes) + " \xE2\x80\x94 refusing to install");
  }
  if (!result && !result.error().in_body) {
    log::warn(kLogTarget, "ext install: download failed for {}: {}", id, result.error().text);
    return std::unexpected("download failed: " + result.error().text);
  }
  long status = result ? result->status : result.error().status;
  // Only 400 to 599 is refused by status, unlike the catalog, which needs a 2xx; any other body
  // still has to match the digest.
  if (status >= 400 && status <= 599) return std::unexpected("download failed: " + http::status_error_text(status, url));
  if (!result) {
    log::warn(kLogTarget, "ext install: body read failed for {}: {}", id, result.error().text);
    return std::unexpected(result.error().text);
  }
  // A reference into result, so the archive is not copied; the bytes that are hashed are the ones
  // that are unpacked.
  const std::string& archive = result->body;
  log::info(kLogTarget, "ext install: {} downloaded {} bytes", id, archive.size());

  std::string expected = trim_ascii_blanks(sha256);
  std::string actual = sha256_hex(archive);
  // Nothing is written to the destination before this passes. An empty or shortened digest differs
  // in length from the 64 characters and is refused.
  if (!equal_ignoring_ascii_case(expected, actual))
    return std::unexpected(fmt::format("checksum mismatch \xE2\x80\x94 refusing to install (expected {}, got {})",
                                       expected, actual));

  if (auto installed = install_zip_blocking(archive, destination, id, limits.unpack); !installed)
    return std::unexpected(installed.error());

  // Listing again puts the new extension into the served map and yields the record to return.
  auto list = list_all_extensions(app);
  // An invalid record can match too, since its id is the folder name; the caller then gets it with
  // valid false and its error. The record is copied because list ends with this function.
  if (const auto* info = find_extension_by_id(list, id)) return *info;
  return std::unexpected(std::string("installed, but the manifest didn't load \xE2\x80\x94 check extension.json"));
}

std::expected<void, std::string> remove_extension(AppHandle& app, const std::string& id) {
  auto root = user_extensions_dir(app.paths());
  if (!root) return std::unexpected(std::string("could not resolve the extensions directory"));
  std::error_code ec;
  fs::path canonical_root = fs::canonical(*root, ec);
  if (ec) canonical_root = *root;

  auto list = list_all_extensions(app);
  const ExtensionInfo* record = nullptr;
  for (const auto& info : list)
    if (info.id == id && info.source == "user") {
      record = &info;
      break;
    }
  if (!record) return std::unexpected(id + " isn't installed in the user folder");

  // Resolves links, so an entry of the user root that links to a folder elsewhere shows its real
  // place and is refused below.
  fs::path folder = fs::canonical(record->dir, ec);
  if (ec) folder = record->dir;
  std::expected<void, std::string> outcome;
  // Equality needs its own test because is_within is also true for equal paths, and removing the
  // root would take every extension with it.
  if (folder == canonical_root || !is_within(folder, canonical_root)) {
    outcome = std::unexpected("refusing to remove " + text::decode_lossy_utf8(folder.string()) +
                              ": outside the user extensions folder");
  } else {
    // Out of sight in one step first, so that a kill or a failure half-way
    // through the removal never leaves a half-deleted extension listed; a
    // hidden folder left by a kill goes with the next removal.
    fs::path doomed = folder.parent_path() / ("." + folder.filename().string() + ".removing");
    // A leftover of the same name has to go first, since a folder cannot be renamed onto one that
    // is not empty.
    fs::remove_all(doomed, ec);
    ec.clear();
    fs::rename(folder, doomed, ec);
    if (ec) outcome = std::unexpected(ec.message());
    else fs::remove_all(doomed, ec);  // already gone from the list: a leftover is only space
  }
  // The listing above put this folder into the map, so the map is dropped after the removal, and
  // on failure too. The next lookup lists afresh, which also brings back a bundled extension that
  // the user copy had replaced.
  extension_state(app).clear_dirs();
  return outcome;
}

}  // namespace zarn::extensions
