#include "base/files/ReplaceFile.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/files/SyncFolder.hpp"

namespace zarn::files {

namespace {

constexpr std::size_t kTailLength = 6;

std::string random_tail() {
  unsigned char bytes[kTailLength];
  if (::getrandom(bytes, sizeof bytes, 0) != sizeof bytes)
    for (auto& b : bytes) b = static_cast<unsigned char>(std::rand());
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tail;
  for (auto b : bytes) tail += kDigits[b % 36];
  return tail;
}

// A name of NAME_MAX bytes or less: a long target name would otherwise make
// the temporary's name too long to create.
std::string temporary_name(const std::filesystem::path& target, const ReplaceOptions& options) {
  std::string prefix = options.temporary_prefix.empty() ? "." + target.filename().string() + "." : options.temporary_prefix;
  if (prefix.size() > NAME_MAX - kTailLength) prefix.resize(NAME_MAX - kTailLength);
  return prefix + random_tail();
}

struct Temporary {
  int fd = -1;
  std::filesystem::path path;
};

std::expected<Temporary, int> create_temporary(const std::filesystem::path& target, const ReplaceOptions& options,
                                               bool mode_set_later) {
  auto folder = target.parent_path();
  if (folder.empty()) folder = ".";
  int error = EEXIST;
  for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
    auto path = folder / temporary_name(target, options);
    // Private until its permissions are set, when they are set at all.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_set_later ? 0600 : 0666);
    if (fd >= 0) return Temporary{fd, path};
    error = errno;
  }
  return std::unexpected(error);
}

// The permissions (and owner) the new file takes: given, else the old file's.
int set_mode(int fd, const ReplaceOptions& options, const struct stat* old) {
  if (options.mode) return ::fchmod(fd, *options.mode) == 0 ? 0 : errno;
  if (!old) return 0;
  if (::fchmod(fd, old->st_mode & 07777) != 0) return errno;
  if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) (void)!::fchown(fd, old->st_uid, old->st_gid);
  return 0;
}

}  // namespace

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

std::expected<void, ReplaceFailure> replace_file(const std::filesystem::path& target, const ContentWriter& write,
                                                 const ReplaceOptions& options) {
  struct stat old {};
  bool has_old = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  auto temporary = create_temporary(target, options, options.mode || has_old);
  if (!temporary) return std::unexpected(ReplaceFailure{ReplaceStep::Create, temporary.error()});
  int fd = temporary->fd;
  auto fail = [&](ReplaceStep step, int error) -> std::expected<void, ReplaceFailure> {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary->path.c_str());
    return std::unexpected(ReplaceFailure{step, error});
  };
  if (int error = set_mode(fd, options, has_old ? &old : nullptr)) return fail(ReplaceStep::Create, error);
  if (int error = write(fd)) return fail(ReplaceStep::Write, error);
  // The bytes reach the disk before the name does: a power loss cannot
  // leave the name on an empty file.
  if (::fsync(fd) != 0) return fail(ReplaceStep::Flush, errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(ReplaceStep::Flush, errno);
  if (options.last_check)
    if (int refused = options.last_check()) return fail(ReplaceStep::Check, refused);
  int renamed = options.keep_existing
                    ? ::renameat2(AT_FDCWD, temporary->path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE)
                    : ::rename(temporary->path.c_str(), target.c_str());
  if (renamed != 0) return fail(ReplaceStep::Rename, errno);
  // The rename lives in the folder's entries: flushed too. The new file is
  // in place already, so a failure here is no failure of the replacement.
  auto folder = target.parent_path();
  sync_folder(folder.empty() ? "." : folder);
  return {};
}

std::expected<void, ReplaceFailure> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                                 const ReplaceOptions& options) {
  return replace_file(target, [bytes](int fd) { return write_all(fd, bytes); }, options);
}

}  // namespace zarn::files
