/*
 * Turns the feed's JSON into a Release for one platform. The first failed check ends the parse, so
 * a returned Release has a version that parses, an https URL and a nonempty signature text, which
 * is not itself verified here.
 */
#include "updater/Manifest.hpp"

#include "updater/Version.hpp"

namespace zarn::updater {

std::expected<Release, std::string> parse_manifest(std::string_view text, std::string_view platform) {
  auto fail = [](const std::string& why) { return std::unexpected("the release feed is malformed: " + why); };
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
  // fails the next check.
  json manifest = json::parse(text, nullptr, false);
  if (!manifest.is_object()) return fail("not a JSON object");
  // A missing key and a value that is not a string both read as empty; the checks below decide
  // which fields may be empty.
  auto text_of = [&](const json& object, const char* key) -> std::string {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  Release release;
  release.version = text_of(manifest, "version");
  if (!parse_version(release.version)) return fail("its version \"" + release.version + "\" is not a version");
  release.notes = text_of(manifest, "notes");
  release.pub_date = text_of(manifest, "pub_date");
  auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) return fail("no platforms");
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object())
    return std::unexpected("the release feed has no build for " + std::string(platform));
  release.url = text_of(*entry, "url");
  release.signature = text_of(*entry, "signature");
  if (!release.url.starts_with("https://")) return fail("the download address is not https");
  if (release.signature.empty()) return fail("the build has no signature");
  // Moved last, because platforms and entry refer into manifest.
  release.raw = std::move(manifest);
  return release;
}

}  // namespace zarn::updater
