// What the code pane gets back from the file commands, and the texts of
// their failures. Every failure is one text naming the path it concerns.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/DiskStamp.hpp"
#include "framework/core/Json.hpp"

namespace zarn::editor {

template <class T>
using FileResult = std::expected<T, std::string>;

struct FileContent {
  std::string path;  // exactly as the call gave it
  std::string text;  // empty when binary or too large
  // The bytes were not all UTF-8: `text` shows them with U+FFFD in places,
  // and writing it back would lose them.
  bool invalid_utf8 = false;
  bool binary = false;
  bool too_large = false;
  bool partial = false;  // only the first lines (see read_file's head)
  std::uint64_t size = 0;
  // What was read, for a later save to check against; none when the file was
  // not read whole.
  std::optional<DiskStamp> stamp;
};

struct DirEntryInfo {
  std::string name;
  std::string path;
  bool is_dir = false;  // never true for a symbolic link
  std::uint64_t size = 0;
};

struct DirListing {
  std::string dir;
  std::optional<std::string> parent;
  std::vector<DirEntryInfo> entries;
};

ordered_json to_json(const FileContent& content);
ordered_json to_json(const DirListing& listing);

// "{path}: {system text}", the path as the call gave it.
std::string failure_text(std::string_view path, int error);

// A path's bytes as interface text (invalid UTF-8 becomes U+FFFD).
std::string path_text(std::string_view path_bytes);

}  // namespace zarn::editor
