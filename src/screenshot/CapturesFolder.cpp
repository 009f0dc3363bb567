/*
 * Resolves the folder for screenshots, writes new PNG files into it and deletes single files from
 * it. Saving and deleting both resolve the folder afresh and stop if it reports a problem, so the
 * ownership check on the temporary fallback runs before each use. On a save, the PNG encoder feeds
 * a buffering writer on a descriptor supplied by the file replacer, and errors come back as errno
 * values or as the encoder's own text.
 */
#include "screenshot/CapturesFolder.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <system_error>

#include "base/files/ReplaceFile.hpp"
#include "base/uuid/Uuid.hpp"
#include "base/text/Utf8Text.hpp"
#include "screenshot/PngCodec.hpp"

namespace zarn::screenshot {

namespace fs = std::filesystem;

namespace {

std::string os_text(int error) { return std::generic_category().message(error); }

std::filesystem::path temp_root(const AppPaths& paths) {
  // The configured folder wins over TMPDIR, and a TMPDIR that is set but empty counts as unset.
  if (!paths.temp_dir.empty()) return paths.temp_dir;
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir && *tmpdir ? fs::path(tmpdir) : fs::path("/tmp");
}

// The fallback must be a real directory (not a link), owned by this user and
// closed to everyone else; one left open by this user is closed again.
std::string check_private_folder(const fs::path& dir) {
  struct stat st {};
  // lstat does not follow a link, so a link to a directory fails the S_ISDIR test below instead of
  // passing as its target.
  if (lstat(dir.c_str(), &st) != 0) return fmt::format("captures folder {}: {}", dir.string(), os_text(errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
    return fmt::format("captures folder {} is not a private folder of this user", dir.string());
  // Mode 0755 & 077 gives 055, so group and others have access and the folder is set to 0700; mode
  // 0700 gives 0 and skips chmod.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
    return fmt::format("captures folder {}: {}", dir.string(), os_text(errno));
  return {};
}

std::string new_shot_name() {
  return fmt::format("shot-{}.png", new_uuid_v4());
}

// Buffers the encoder's small pieces into large writes.
class FileWriter {
 public:
  explicit FileWriter(int fd) : fd_(fd) { buffer_.reserve(kSize); }
  bool write(const std::uint8_t* data, std::size_t size) {
    // Flushing first keeps the bytes in order and the buffer within its reserved size: with 65,000
    // bytes held, a piece of 1,000 would pass 65,536, so the held bytes go out before it is
    // stored. A piece of kSize or more is written directly, and by then the buffer is empty.
    if (buffer_.size() + size > kSize && !flush()) return false;
    if (size >= kSize) return write_all(data, size);
    buffer_.insert(buffer_.end(), data, data + size);
    return true;
  }
  // The destructor does not flush, so the caller must do it after the last piece or the tail of
  // the file is lost.
  bool flush() {
    bool ok = write_all(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kSize = 1 << 16;
  bool write_all(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      // write may take only part of the data, so the loop advances by what was accepted; an
      // interrupted call is simply repeated.
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error_ = errno;
        return false;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  int fd_;
  int error_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// Compares whole path components, not text: "/d/captures2/a.png" is not inside "/d/captures". The
// folder itself is refused too, because nothing is left of the path after the match.
bool is_strict_descendant(const fs::path& folder, const fs::path& path) {
  auto f = folder.begin(), p = path.begin();
  for (; f != folder.end(); ++f, ++p)
    if (p == path.end() || *f != *p) return false;
  return p != path.end();
}

}  // namespace

CapturesFolder captures_folder(const AppPaths& paths) {
  CapturesFolder folder;
  std::error_code ec;
  if (paths.data_dir) {
    folder.path = *paths.data_dir / "captures";
    fs::create_directories(folder.path, ec);
    return folder;
  }
  fs::path root = temp_root(paths);
  fs::create_directories(root, ec);
  folder.path = root / fmt::format("zarn-captures-{}", geteuid());
  folder.private_temp = true;
  // mkdir sets the private mode at creation. An existing entry is not an error yet;
  // check_private_folder decides whether it can be used.
  if (mkdir(folder.path.c_str(), 0700) != 0 && errno != EEXIST) {
    folder.problem = fmt::format("captures folder {}: {}", folder.path.string(), os_text(errno));
    return folder;
  }
  folder.problem = check_private_folder(folder.path);
  return folder;
}

fs::path captures_dir(const AppPaths& paths) { return captures_folder(paths).path; }

std::expected<std::string, std::string> save_capture(const AppPaths& paths, const RgbaImage& image) {
  CapturesFolder folder = captures_folder(paths);
  if (!folder.problem.empty()) return std::unexpected(folder.problem);
  const std::string name = new_shot_name();
  const fs::path final_path = folder.path / name;
  std::string encoder_failure;
  // Answers 0 or an errno value. An encoder failure without a write error has no errno, so its
  // text is kept aside and EINVAL marks the failure; the message below prefers that text.
  auto write = [&](int fd) {
    FileWriter writer(fd);
    auto encoded = encode_png(image, [&writer](const std::uint8_t* data, std::size_t size) { return writer.write(data, size); });
    if (!encoded && !writer.error()) encoder_failure = encoded.error();
    if (encoded && !writer.flush()) return writer.error();
    return encoded ? 0 : writer.error() ? writer.error() : EINVAL;
  };
  // A fresh name is never put over an existing file.
  files::ReplaceOptions options;
  options.temporary_prefix = "." + name + ".part-";
  options.keep_existing = true;
  if (folder.private_temp) options.mode = 0600;
  auto saved = files::replace_file(final_path, write, options);
  if (!saved) {
    auto failure = !encoder_failure.empty() ? encoder_failure : os_text(saved.error().error);
    if (saved.error().step == files::ReplaceStep::Create)
      return std::unexpected(fmt::format("could not create {}: {}", final_path.string(), failure));
    return std::unexpected(fmt::format("could not write {}: {}", final_path.string(), failure));
  }
  return text::decode_lossy_utf8(final_path.string());
}

std::expected<void, std::string> discard_capture(const AppPaths& paths, const std::string& path) {
  CapturesFolder folder = captures_folder(paths);
  if (!folder.problem.empty()) return std::unexpected(folder.problem);
  std::error_code ec;
  // Both paths are resolved, so ".." and links cannot make an outside file look like a descendant.
  // canonical needs an existing path, so a file already gone is an error here.
  fs::path canonical_folder = fs::canonical(folder.path, ec);
  if (ec) return std::unexpected(ec.message());
  fs::path canonical_path = fs::canonical(fs::path(path), ec);
  if (ec) return std::unexpected(ec.message());
  if (!is_strict_descendant(canonical_folder, canonical_path))
    return std::unexpected(fmt::format("refusing to delete outside captures dir: {}", path));
  // The resolved path is removed, the same one that was compared with the folder.
  if (unlink(canonical_path.c_str()) != 0) return std::unexpected(os_text(errno));
  return {};
}

}  // namespace zarn::screenshot
