/*
 * Turns manifest text into a Manifest in one forward pass over a StrictJsonReader. parse_manifest
 * drives read_manifest, which dispatches each member by name and hands the panel object to
 * read_panel. Errors travel as exceptions from the depth of the reader and become a returned
 * message only in parse_manifest. Just structure and types are judged here, not whether the values
 * make sense.
 */
#include "extensions/Manifest.hpp"

#include <fmt/format.h>

#include <array>

#include "extensions/StrictJsonReader.hpp"

namespace zarn::extensions {

namespace {

using Reader = StrictJsonReader;

std::optional<std::string> optional_text(Reader& r) {
  if (r.take_null()) return std::nullopt;
  return r.expect_string();
}

std::vector<std::string> text_list(Reader& r) {
  std::vector<std::string> out;
  r.begin_list("a sequence");
  for (bool first = true; r.next_item(first);) out.push_back(r.expect_string());
  return out;
}

PanelSpec read_panel(Reader& r) {
  PanelSpec panel;
  r.begin_object("struct PanelSpec");
  // One flag per known member; a null value sets it too, so null followed by a number is still a
  // duplicate.
  std::array<bool, 3> seen{};
  std::string key;
  auto once = [&](int slot) {
    if (seen[slot]) r.fail(fmt::format("duplicate field `{}`", key));
    seen[slot] = true;
  };
  for (bool first = true; r.next_member(first, key);) {
    if (key == "width") {
      once(0);
      if (!r.take_null()) panel.width = r.expect_u32();
    } else if (key == "height") {
      once(1);
      if (!r.take_null()) panel.height = r.expect_u32();
    } else if (key == "resizable") {
      once(2);
      if (!r.take_null()) panel.resizable = r.expect_bool();
    } else {
      r.read_value();
    }
  }
  return panel;
}

// The order must match kFieldNames, since a name's index there is its Field. Count is both the
// array size and the mark for an unknown name.
enum Field { Id, Name, Version, Entry, Description, Author, Icon, Surfaces, Panel, Permissions, Engine, MinVersion, Count };

constexpr std::array<std::string_view, Count> kFieldNames = {
    "id", "name", "version", "entry", "description", "author", "icon", "surfaces",
    "panel", "permissions", "engine", "minZarnVersion"};

Manifest read_manifest(Reader& r) {
  Manifest m;
  r.begin_object("struct Manifest");
  std::array<bool, Count> seen{};
  std::string key;
  for (bool first = true; r.next_member(first, key);) {
    int field = Count;
    for (int i = 0; i < Count; ++i)
      if (kFieldNames[i] == key) field = i;
    if (field == Count) {
      // The value must be consumed even when ignored, or next_member would find it where a comma
      // is due. It is also checked as JSON, so broken syntax in an unknown member still fails.
      r.read_value();
      continue;
    }
    if (seen[field]) r.fail(fmt::format("duplicate field `{}`", key));
    seen[field] = true;
    switch (field) {
      case Id: m.id = r.expect_string(); break;
      case Name: m.name = r.expect_string(); break;
      case Version: m.version = r.expect_string(); break;
      case Entry: m.entry = r.expect_string(); break;
      case Description: m.description = optional_text(r); break;
      case Author: m.author = optional_text(r); break;
      case Icon: m.icon = optional_text(r); break;
      case Surfaces: m.surfaces = text_list(r); break;
      case Panel:
        if (!r.take_null()) m.panel = read_panel(r);
        break;
      case Permissions: m.permissions = text_list(r); break;
      case Engine: m.engine = optional_text(r); break;
      case MinVersion: m.min_zarn_version = optional_text(r); break;
    }
  }
  // Only presence counts: "id": "" passes here and is refused later by first_failed_check.
  for (int required : {Id, Name, Version, Entry})
    if (!seen[required]) r.fail(fmt::format("missing field `{}`", kFieldNames[required]));
  return m;
}

}  // namespace

std::expected<Manifest, std::string> parse_manifest(std::string_view text) {
  try {
    Reader reader(text);
    Manifest manifest = read_manifest(reader);
    // Without this, text after the closing brace would go unnoticed.
    reader.expect_end();
    return manifest;
  } catch (const JsonReadError& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace zarn::extensions
