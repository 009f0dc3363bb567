// A rename, or a new name, lives in its folder's entries: until the folder
// itself is flushed, a power loss can take the name back even though the
// file's bytes are on disk.
#pragma once
#include <filesystem>

namespace zarn::files {

// Flushes the folder's entries to disk; false when the folder cannot be
// opened as a folder or flushed (callers that already renamed keep going).
bool sync_folder(const std::filesystem::path& folder);

}  // namespace zarn::files
