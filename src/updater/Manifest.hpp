// The release feed "latest.json":
//   {"version": "1.2.0", "notes": "…", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "…"}}}
// The artifact is the new program file itself (its interface is inside it).
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "framework/core/Json.hpp"

namespace zarn::updater {

inline constexpr std::string_view kPlatform = "linux-x86_64";

struct Release {
  std::string version;
  std::string notes;     // plain text; may be empty
  std::string pub_date;  // as the feed wrote it; may be empty
  std::string url;       // https only
  std::string signature;
  json raw;              // the whole manifest
};

std::expected<Release, std::string> parse_manifest(std::string_view text, std::string_view platform = kPlatform);

}  // namespace zarn::updater
