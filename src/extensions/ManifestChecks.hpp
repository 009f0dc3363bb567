// The checks a manifest must pass before its extension is listed as valid,
// in their fixed order; the first that fails gives the record's error.
#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "extensions/Manifest.hpp"

namespace zarn::extensions {

// The message of the first failed check, or none when all pass. `folder` is
// the extension's folder, where `entry` must resolve.
std::optional<std::string> first_failed_check(const Manifest& manifest, const std::filesystem::path& folder);

// "x.y.z" of ASCII digits; with `suffix_allowed`, anything from the first
// "-" or "+" on is ignored.
std::optional<std::string> check_semver(std::string_view text, std::string_view label, bool suffix_allowed);
std::optional<std::string> check_allowed_values(std::span<const std::string> items,
                                                std::span<const std::string_view> allowed, std::string_view label);
std::optional<std::string> check_panel_size(const std::optional<PanelSpec>& panel);

}  // namespace zarn::extensions
