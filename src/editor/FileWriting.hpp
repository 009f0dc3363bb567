// Saving a file from the editor without ever leaving it half-written: the
// text goes to a temporary file in the same folder, is flushed to disk and
// then renamed over the target, so a full disk or a crash leaves the old
// content in place. A link is written through to the file it names.
#pragma once
#include <string>

#include "editor/EditorRecords.hpp"

namespace zarn::editor {

// Creates missing parent folders, then replaces the file's content.
FileResult<void> write_file(const std::string& path, const std::string& contents);

}  // namespace zarn::editor
