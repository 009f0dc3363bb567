#include "updater/Installer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/files/SyncFolder.hpp"

namespace zarn::updater {

namespace {

constexpr std::size_t kPiece = 1 << 20;

std::string errno_text(int error) { return std::strerror(error); }

// Removes what a crashed install left beside the program.
void remove_stale_staging(const std::filesystem::path& dir, const std::string& prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    auto name = it->path().filename().string();
    if (name.starts_with(prefix)) std::filesystem::remove(it->path(), ec);
  }
}

}  // namespace

std::string staging_prefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".update-"; }

std::expected<void, std::string> replace_executable(const std::filesystem::path& target, std::string_view bytes,
                                                    const WriteProgress& progress) {
  auto dir = target.parent_path();
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK) != 0) return std::unexpected("cannot install update: " + dir.string() + " is not writable");
  remove_stale_staging(dir, staging_prefix(target));

  std::string staging = (dir / (staging_prefix(target) + "XXXXXX")).string();
  int fd = ::mkostemp(staging.data(), O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS || error == ENOTDIR || error == ENOENT)
      return std::unexpected("cannot install update: " + dir.string() + " is not writable");
    return std::unexpected("cannot install update: " + errno_text(error));
  }
  auto fail = [&](const std::string& what, int error) -> std::expected<void, std::string> {
    ::close(fd);
    ::unlink(staging.c_str());
    return std::unexpected("cannot install update: " + what + ": " + errno_text(error));
  };

  std::uint64_t written = 0;
  while (written < bytes.size()) {
    std::size_t piece = std::min<std::size_t>(kPiece, bytes.size() - written);
    ssize_t n = ::write(fd, bytes.data() + written, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("writing " + staging, errno);
    }
    written += static_cast<std::uint64_t>(n);
    if (progress) progress(written);
  }
  if (::fchmod(fd, 0755) != 0) return fail("making it executable", errno);
  if (::fsync(fd) != 0) return fail("flushing it to disk", errno);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(staging.c_str());
    return std::unexpected("cannot install update: " + errno_text(error));
  }
  if (::rename(staging.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(staging.c_str());
    return std::unexpected("cannot install update: replacing " + target.string() + ": " + errno_text(error));
  }
  // The rename itself must reach the disk too.
  files::sync_folder(dir);
  return {};
}

}  // namespace zarn::updater
