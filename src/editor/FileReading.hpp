// Reading a file for the editor: bounded in size, with a binary test, and
// safe against what may sit at the path (a FIFO or device never blocks the
// read, a file growing meanwhile is not read past the limit).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "editor/EditorRecords.hpp"

namespace zarn::editor {

inline constexpr std::uint64_t kMaxEditorFileSize = 8 * 1024 * 1024;
inline constexpr std::size_t kBinaryProbeBytes = 8192;

// With `head`, a file longer than that is read only up to its last line
// break within the first `head` bytes, and comes back marked partial.
FileResult<FileContent> read_file(const std::string& path, std::optional<std::uint64_t> head = std::nullopt);

// A NUL byte among the first kBinaryProbeBytes bytes.
bool looks_binary(std::string_view bytes);

}  // namespace zarn::editor
