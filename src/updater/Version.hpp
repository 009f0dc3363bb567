// Release versions as the feed and the program write them ("1.2.0",
// "v1.3.0-beta.2"), ordered by semantic-versioning precedence. An update is
// offered only when the feed's version is strictly greater than ours.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::updater {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

// None for anything that is not MAJOR.MINOR.PATCH[-PRE][+BUILD] (a leading
// "v" is allowed; build metadata is ignored).
std::optional<Version> parse_version(std::string_view text);

// <0, 0 or >0 as `a` precedes, equals or follows `b`.
int compare_versions(const Version& a, const Version& b);

}  // namespace zarn::updater
