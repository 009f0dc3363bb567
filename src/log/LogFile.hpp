// A log file that holds whole lines only, whatever stops a write: a kill in
// the middle of a line, a full disk, or a second process appending to the
// same file. Each line is appended under an exclusive lock on the file; a
// line the disk had no room for is cut off again; opening cuts off the
// unfinished line a killed process left, so the next line starts on a line
// of its own; and a new file appears with its first line already in it.
#pragma once
#include <filesystem>
#include <string_view>

namespace zarn::log {

// Opens `path` for appending, created empty when missing; -1 with errno set
// when it cannot be opened.
int open_log_file(const std::filesystem::path& path);

// Appends `line` (newline included) whole, or not at all; false when it
// could not be written.
bool append_line(int fd, std::string_view line);

// A file at `path` that did not exist, holding `first_line`: made unnamed,
// written, then given its name, so no empty or torn file is ever seen there.
// When another process made the file meanwhile, the line is appended to
// that one. -1 with errno set when neither can be done.
int create_log_file(const std::filesystem::path& path, std::string_view first_line);

}  // namespace zarn::log
