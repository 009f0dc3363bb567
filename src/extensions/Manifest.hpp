// The manifest "extension.json" at the top of an extension folder, and its
// strict reader: a member given twice, a value of the wrong type or text
// after the object is an error naming its line and column. Unknown members
// are ignored; optional texts and `panel` accept null as absent.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::extensions {

inline constexpr const char* kManifestFile = "extension.json";

// The preferred size of the extension's floating window.
struct PanelSpec {
  std::optional<std::uint32_t> width, height;
  std::optional<bool> resizable;
};

struct Manifest {
  std::string id, name, version, entry;
  std::optional<std::string> description, author, icon;
  std::vector<std::string> surfaces;
  std::optional<PanelSpec> panel;
  std::vector<std::string> permissions;
  std::optional<std::string> engine;
  std::optional<std::string> min_zarn_version;
};

// The reader's message on failure, e.g.
// "invalid type: integer `5`, expected a string at line 1 column 10".
std::expected<Manifest, std::string> parse_manifest(std::string_view text);

}  // namespace zarn::extensions
