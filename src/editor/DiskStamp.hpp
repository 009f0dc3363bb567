// What a file held when the editor read or wrote it: its size, modification
// time and a hash of its bytes. A save that brings the stamp of its read
// refuses to write over a file that changed since (another program's work).
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/Json.hpp"

namespace zarn::editor {

struct DiskStamp {
  std::uint64_t size = 0;
  std::string mtime;  // nanoseconds since the epoch, as text: past what a page number holds exactly
  std::string hash;   // SHA-256 of the bytes, in hex
};

DiskStamp stamp_of(const struct stat& info, std::string_view bytes);

// The stamp of the file at `path` now; none when nothing is there. Only a
// file of the expected size is read: any other size is a change already.
std::expected<std::optional<DiskStamp>, int> current_stamp(const std::string& path, std::uint64_t expected_size);

// The same bytes: the size and the hash agree. A new time alone (a touch,
// or the same text written again) is no change of the file's content.
bool same_content(const DiskStamp& a, const DiskStamp& b);

ordered_json to_json(const DiskStamp& stamp);
// A stamp as the page sends it back; none when it is not one.
std::optional<DiskStamp> stamp_from_json(const json& value);

}  // namespace zarn::editor
