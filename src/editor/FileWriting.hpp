// Saving a file from the editor without ever leaving it half-written: the
// text replaces the file through a flushed temporary beside it, so a full
// disk or a crash leaves the old content in place. A link is written through
// to the file it names. Only where the folder refuses new files is the file
// written in place, after its room is reserved, so a full disk still fails
// before the first byte changes.
#pragma once
#include <optional>
#include <string>

#include "editor/DiskStamp.hpp"
#include "editor/EditorRecords.hpp"

namespace zarn::editor {

// Creates missing parent folders, then replaces the file's content.
FileResult<void> write_file(const std::string& path, const std::string& contents);

// As write_file, but first checks that the file still holds what `expected`
// stamps, unless `overwrite`: else it refuses with "changed on disk: {path}"
// or "deleted on disk: {path}" and writes nothing. Answers the stamp of what
// it wrote.
FileResult<DiskStamp> write_file_checked(const std::string& path, const std::string& contents,
                                         const DiskStamp& expected, bool overwrite);

}  // namespace zarn::editor
