/*
 * Replaces a program file with new bytes by way of a staging file. replace_executable checks that
 * the directory is writable, clears leftovers, then gives files::replace_file a callback that
 * writes the bytes. The cleanup and the write both take their prefix from staging_prefix and so
 * stay in step. A failure arrives as a step and an error number, which become the returned text.
 */
#include "updater/Installer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/files/ReplaceFile.hpp"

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

// For "/opt/app/tool" this gives ".tool.update-".
std::string staging_prefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".update-"; }

std::expected<void, std::string> replace_executable(const std::filesystem::path& target, std::string_view bytes,
                                                    const WriteProgress& progress) {
  auto dir = target.parent_path();
  // A bare file name has an empty parent path, which access would reject, so the current directory
  // is named explicitly.
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK) != 0) return std::unexpected("cannot install update: " + dir.string() + " is not writable");
  // Matches by prefix alone, so it must run before replace_file creates the new staging file under
  // that same prefix.
  remove_stale_staging(dir, staging_prefix(target));

  // Pieces, so the progress follows the write.
  auto write = [&](int fd) {
    std::uint64_t written = 0;
    while (written < bytes.size()) {
      // With 2.5 MiB of input the pieces are 1, 1 and 0.5 MiB, and progress reports 1, 2 and 2.5
      // MiB. Empty input writes nothing and reports nothing.
      std::size_t piece = std::min<std::size_t>(kPiece, bytes.size() - written);
      if (int error = files::write_all(fd, bytes.substr(written, piece))) return error;
      written += piece;
      if (progress) progress(written);
    }
    return 0;
  };
  files::ReplaceOptions options;
  options.temporary_prefix = staging_prefix(target);
  options.mode = 0755;
  auto replaced = files::replace_file(target, write, options);
  if (replaced) return {};
  auto [step, error] = replaced.error();
  switch (step) {
    case files::ReplaceStep::Create:
      // The directory can change after the access check above, so these errors get the same
      // message as that check.
      if (error == EACCES || error == EPERM || error == EROFS || error == ENOTDIR || error == ENOENT)
        return std::unexpected("cannot install update: " + dir.string() + " is not writable");
      return std::unexpected("cannot install update: " + errno_text(error));
    case files::ReplaceStep::Write: return std::unexpected("cannot install update: writing the new program: " + errno_text(error));
    case files::ReplaceStep::Flush: return std::unexpected("cannot install update: flushing it to disk: " + errno_text(error));
    case files::ReplaceStep::Rename:
      return std::unexpected("cannot install update: replacing " + target.string() + ": " + errno_text(error));
  }
  return std::unexpected("cannot install update: " + errno_text(error));
}

}  // namespace zarn::updater
