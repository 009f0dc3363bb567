// Only emptiness is judged on trimmed text; every other check uses the text
// as written, so " ab" is refused for its first character, not accepted.
#include "extensions/ManifestChecks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "extensions/ExtensionPaths.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::extensions {

namespace {

constexpr std::array<std::string_view, 5> kSurfaces = {"desktop.dock", "desktop.widget", "cockpit.dock", "command",
                                                      "pane"};
constexpr std::array<std::string_view, 10> kPermissions = {
    "workspaces.read", "workspaces.write", "terminal.write", "clipboard", "notifications",
    "storage",         "downloads",        "popups",         "modals",    "embeds"};

// Plain ranges keep the answer independent of the locale, and no byte of a multi-byte UTF-8
// character passes.
bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The id also serves as a folder name and a URL host. Requiring a letter or digit first rules out
// "." and "..", and the character set admits no slash, space or percent sign.
std::optional<std::string> check_id(const std::string& id) {
  if (text::is_blank(id)) return "manifest is missing \"id\"";
  if (id.size() < 2) return "manifest \"id\" must be at least 2 characters";
  if (!ascii_alnum(id[0])) return "manifest \"id\" must start with an ASCII letter or number";
  for (std::size_t i = 1; i < id.size(); ++i)
    if (!ascii_alnum(id[i]) && id[i] != '.' && id[i] != '_' && id[i] != '-')
      return "manifest \"id\" contains unsupported characters";
  return std::nullopt;
}

// An absent size passes; both bounds are included.
bool in_range(const std::optional<std::uint32_t>& v) { return !v || (*v >= 120 && *v <= 4096); }

}  // namespace

// With the suffix allowed, "1.2.3-beta.1" is cut to "1.2.3" first; otherwise the dot in "beta.1"
// would add a fourth part. Number size and leading zeros are not judged, so "01.2.3" passes.
std::optional<std::string> check_semver(std::string_view text, std::string_view label, bool suffix_allowed) {
  if (suffix_allowed) text = text.substr(0, text.find_first_of("-+"));
  int parts = 0;
  std::size_t start = 0;
  bool ok = true;
  for (;;) {
    auto end = text.find('.', start);
    // For "1.2." the last start equals the length, which substr permits; the part is empty and the
    // text is refused although it has three parts.
    auto part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++parts;
    ok = ok && !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (ok && parts == 3) return std::nullopt;
  return fmt::format("manifest \"{}\" must be semantic version x.y.z", label);
}

std::optional<std::string> check_allowed_values(std::span<const std::string> items,
                                                std::span<const std::string_view> allowed, std::string_view label) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (std::find(allowed.begin(), allowed.end(), items[i]) == allowed.end())
      return fmt::format("manifest \"{}\" contains unsupported value: {}", label, items[i]);
    // Only the items before this one are searched, so it cannot match itself: in {"command",
    // "pane", "command"} the third is found at index 0.
    if (std::find(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i), items[i]) != items.begin() + static_cast<std::ptrdiff_t>(i))
      return fmt::format("manifest \"{}\" contains duplicate value: {}", label, items[i]);
  }
  return std::nullopt;
}

std::optional<std::string> check_panel_size(const std::optional<PanelSpec>& panel) {
  if (!panel) return std::nullopt;
  if (!in_range(panel->width)) return "manifest \"panel.width\" must be between 120 and 4096";
  if (!in_range(panel->height)) return "manifest \"panel.height\" must be between 120 and 4096";
  return std::nullopt;
}

// Each check may rely on the earlier ones having passed, and a manifest with several faults
// reports just the first, so moving a check changes which message appears.
std::optional<std::string> first_failed_check(const Manifest& m, const std::filesystem::path& folder) {
  if (auto e = check_id(m.id)) return e;
  if (text::is_blank(m.name)) return "manifest is missing \"name\"";
  if (text::is_blank(m.version)) return "manifest is missing \"version\"";
  if (auto e = check_semver(m.version, "version", true)) return e;
  // No suffix is allowed here: "1.2.3-beta" fails because "3-beta" is not all digits.
  if (m.min_zarn_version)
    if (auto e = check_semver(*m.min_zarn_version, "minZarnVersion", false)) return e;
  if (text::is_blank(m.entry)) return "manifest is missing \"entry\"";
  if (auto e = check_allowed_values(m.surfaces, kSurfaces, "surfaces")) return e;
  if (auto e = check_allowed_values(m.permissions, kPermissions, "permissions")) return e;
  // A manifest without an engine passes; a given one must match exactly.
  if (m.engine && *m.engine != "iframe") return fmt::format("unsupported extension engine: {}", *m.engine);
  if (auto e = check_panel_size(m.panel)) return e;
  if (!resolve_inside(folder, m.entry)) {
    // The entry has already failed; safe_join only selects the message, telling a path that leaves
    // the folder from one that could not be resolved.
    if (!safe_join(folder, m.entry)) return fmt::format("entry path escapes the extension folder: {}", m.entry);
    return fmt::format("entry file not found or escapes extension folder: {}", m.entry);
  }
  return std::nullopt;
}

}  // namespace zarn::extensions
