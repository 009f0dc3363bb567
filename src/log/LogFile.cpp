#include "log/LogFile.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zarn::log {

namespace {

// Held while a line is written or a file repaired, so that one process never
// measures or cuts another's line halfway. Without lock support (some
// network file systems) the writes go on unlocked.
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() { ::flock(fd_, LOCK_UN); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

int open_append(const char* path, int extra_flags) {
  int fd;
  do {
    fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC | extra_flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    auto n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The length of the file's whole lines: up to and including its last
// newline. Read through a second descriptor, the log's being write-only.
off_t whole_lines_length(const std::filesystem::path& path, off_t size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return size;  // unreadable: left as it is
  char buf[65536];
  off_t end = size;
  off_t whole = 0;
  while (end > 0) {
    off_t start = end > static_cast<off_t>(sizeof buf) ? end - static_cast<off_t>(sizeof buf) : 0;
    auto n = ::pread(fd, buf, static_cast<std::size_t>(end - start), start);
    if (n <= 0) {
      whole = size;
      break;
    }
    off_t i = n;
    while (i > 0 && buf[i - 1] != '\n') --i;
    if (i > 0) {
      whole = start + i;
      break;
    }
    end = start;
  }
  ::close(fd);
  return whole;
}

}  // namespace

int open_log_file(const std::filesystem::path& path) {
  int fd = open_append(path.c_str(), O_CREAT);
  if (fd < 0) return fd;
  FileLock lock(fd);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    off_t whole = whole_lines_length(path, st.st_size);
    if (whole < st.st_size) (void)::ftruncate(fd, whole);
  }
  return fd;
}

bool append_line(int fd, std::string_view line) {
  FileLock lock(fd);
  struct stat st {};
  bool measured = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (write_all(fd, line)) return true;
  if (measured) (void)::ftruncate(fd, st.st_size);  // the part that found room goes again
  return false;
}

// Opens the file at `path` and appends `line` to it.
int join_log_file(const std::filesystem::path& path, std::string_view line) {
  int fd = open_log_file(path);
  if (fd >= 0 && !append_line(fd, line)) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int create_log_file(const std::filesystem::path& path, std::string_view first_line) {
  auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  int fd = open_append(folder.c_str(), O_TMPFILE);
  if (fd < 0) {
    // No unnamed files on this file system: the plain way, empty for a moment.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return join_log_file(path, first_line);
    return -1;
  }
  int error = 0;
  if (!write_all(fd, first_line)) error = errno;
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (!error && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
  if (!error) error = errno;
  ::close(fd);
  // Another process made it first, or there is no /proc to name it through.
  if (error == EEXIST || error == ENOENT) return join_log_file(path, first_line);
  errno = error;
  return -1;
}

}  // namespace zarn::log
