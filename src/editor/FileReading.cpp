#include "editor/FileReading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "editor/PathChecks.hpp"
#include "base/process/UniqueFd.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::editor {

namespace {

void take_bytes(FileContent& content, const std::string& bytes) {
  if (looks_binary(bytes)) {
    content.binary = true;
    return;
  }
  content.invalid_utf8 = !text::is_valid_utf8(bytes);
  content.text = text::decode_lossy_utf8(bytes);
}

FileContent too_large(const std::string& path, std::uint64_t size) {
  FileContent content;
  content.path = path;
  content.too_large = true;
  content.size = size;
  return content;
}

// The first lines of a file, up to `head` bytes: cut after the last line
// break among them, so the text never ends inside a line or a character.
FileResult<FileContent> read_head(int fd, const std::string& path, std::uint64_t size, std::uint64_t head) {
  std::string bytes(static_cast<std::size_t>(head), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(failure_text(path, errno));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  if (auto end = bytes.rfind('\n'); end != std::string::npos) bytes.resize(end + 1);
  FileContent content;
  content.path = path;
  content.size = size;
  content.partial = true;
  take_bytes(content, bytes);
  return content;
}

}  // namespace

bool looks_binary(std::string_view bytes) {
  return bytes.substr(0, kBinaryProbeBytes).find('\0') != std::string_view::npos;
}

FileResult<FileContent> read_file(const std::string& path, std::optional<std::uint64_t> head) {
  if (auto problem = nul_problem(path)) return std::unexpected(*problem);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(failure_text(path, errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected("not a file: " + path_text(path));
  auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > kMaxEditorFileSize) return too_large(path, size);

  // Non-blocking open and a second check on the descriptor: the path may have
  // been swapped for a FIFO since the check above.
  process::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::unexpected(failure_text(path, errno));
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return std::unexpected(failure_text(path, errno));
  if (!S_ISREG(opened.st_mode)) return std::unexpected("not a file: " + path_text(path));
  if (head && *head < size) return read_head(fd.get(), path, size, *head);

  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(failure_text(path, errno));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
    // A file that grew since the check may be read up to one byte past the limit.
    if (filled == bytes.size() && bytes.size() <= kMaxEditorFileSize)
      bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMaxEditorFileSize + 1));
  }
  if (filled > kMaxEditorFileSize) return too_large(path, size);  // it grew past the limit meanwhile
  bytes.resize(filled);

  FileContent content;
  content.path = path;
  content.size = size;
  take_bytes(content, bytes);
  content.stamp = stamp_of(opened, bytes);
  content.stamp->size = bytes.size();
  return content;
}

}  // namespace zarn::editor
