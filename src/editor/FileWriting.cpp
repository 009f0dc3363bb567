#include "editor/FileWriting.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "editor/PathChecks.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::editor {

namespace {

using process::UniqueFd;

// 0 or the errno of the first failed write.
int write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

// The file a write lands in: the target of a link (so the link stays a link),
// or the path itself when it does not resolve (a new file).
std::string write_target(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

std::string random_suffix() {
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != sizeof bytes)
    for (auto& b : bytes) b = static_cast<unsigned char>(std::rand());
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (auto b : bytes) suffix += kDigits[b % 36];
  return suffix;
}

// A new, empty temporary file next to `target` (mode 0666 less the umask,
// as a new file gets), or the errno of the last attempt.
std::expected<std::pair<UniqueFd, std::string>, int> make_temporary(const std::string& target) {
  std::filesystem::path file(target);
  std::filesystem::path folder = file.parent_path();
  int last_error = EEXIST;
  for (int attempt = 0; attempt < 16 && last_error == EEXIST; ++attempt) {
    auto name = (folder / ("." + file.filename().native() + ".zarn-" + random_suffix())).native();
    UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) return std::pair{std::move(fd), name};
    last_error = errno;
  }
  return std::unexpected(last_error);
}

int write_in_place(const std::string& path, const std::string& contents) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) return errno;
  if (int error = write_all(fd.get(), contents)) return error;
  if (::close(fd.release()) != 0) return errno;
  return 0;
}

// Writes, flushes and renames the temporary over the target; the temporary
// is removed on any failure.
int replace_with(const std::string& target, UniqueFd fd, const std::string& temporary, const std::string& contents) {
  struct stat old {};
  int error = 0;
  if (::stat(target.c_str(), &old) == 0) {
    // Keep the old file's permissions, and its owner where we may.
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) error = errno;
    else if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)::fchown(fd.get(), old.st_uid, old.st_gid);
  }
  if (!error) error = write_all(fd.get(), contents);
  if (!error && ::fsync(fd.get()) != 0) error = errno;
  if (!error && ::close(fd.release()) != 0) error = errno;
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

FileResult<void> write_file(const std::string& path, const std::string& contents) {
  if (auto problem = nul_problem(path)) return std::unexpected(*problem);
  auto parent = parent_folder(path);
  if (!parent.empty()) {
    std::error_code error;
    if (!std::filesystem::is_directory(parent, error)) {
      std::filesystem::create_directories(parent, error);
      if (error) return std::unexpected(failure_text(path, error.value()));
    }
  }
  auto target = write_target(path);
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    // A FIFO or device is written to, not replaced by a regular file.
    if (int error = write_in_place(path, contents)) return std::unexpected(failure_text(path, error));
    return {};
  }
  auto temporary = make_temporary(target);
  // No temporary file can be made there (a folder we may not write to):
  // fall back to writing the file itself.
  int error = temporary ? replace_with(target, std::move(temporary->first), temporary->second, contents)
                        : write_in_place(path, contents);
  if (error) return std::unexpected(failure_text(path, error));
  return {};
}

}  // namespace zarn::editor
