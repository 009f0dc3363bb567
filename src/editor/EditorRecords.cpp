/*
 * Turns file and folder records into the JSON the commands answer with, and builds the failure
 * texts they share. A path in a failure text passes through path_text first, so bytes that are not
 * UTF-8 show as U+FFFD.
 */
#include "editor/EditorRecords.hpp"

#include "base/process/OsError.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::editor {

ordered_json to_json(const FileContent& content) {
  return ordered_json{{"path", content.path},
          {"text", content.text},
          {"invalid_utf8", content.invalid_utf8},
          {"binary", content.binary},
          {"too_large", content.too_large},
          {"partial", content.partial},
          {"size", content.size},
          {"stamp", content.stamp ? to_json(*content.stamp) : ordered_json(nullptr)}};
}

ordered_json to_json(const DirListing& listing) {
  // Starts as an array so that an empty folder answers [] and not null.
  ordered_json entries = ordered_json::array();
  for (const auto& entry : listing.entries)
    entries.push_back({{"name", entry.name}, {"path", entry.path}, {"is_dir", entry.is_dir}, {"size", entry.size}});
  return {{"dir", listing.dir},
          {"parent", listing.parent ? ordered_json(*listing.parent) : ordered_json(nullptr)},
          {"entries", std::move(entries)}};
}

std::string failure_text(std::string_view path, int error) {
  return path_text(path) + ": " + process::os_error_text(error);
}

std::string path_text(std::string_view path_bytes) { return text::decode_lossy_utf8(path_bytes); }

}  // namespace zarn::editor
