#include "editor/FileWriting.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>

#include "base/files/ReplaceFile.hpp"
#include "base/process/UniqueFd.hpp"
#include "editor/PathChecks.hpp"

namespace zarn::editor {

namespace {

using process::UniqueFd;

// The file a write lands in: the target of a link (so the link stays a link),
// or the path itself when it does not resolve (a new file).
std::string write_target(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

// A FIFO or device is written to, not replaced by a regular file.
int write_to_device(const std::string& path, const std::string& contents) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd) return errno;
  if (int error = files::write_all(fd.get(), contents)) return error;
  if (::close(fd.release()) != 0) return errno;
  return 0;
}

// The file itself, overwritten: only once the room for all of the new text
// is reserved, so that a full disk fails before the old text is touched.
int write_in_place(const std::string& path, const std::string& contents) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd) return errno;
  if (!contents.empty() && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(contents.size())) != 0)
    return errno;
  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t wrote = ::pwrite(fd.get(), contents.data() + done, contents.size() - done, static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    done += static_cast<std::size_t>(wrote);
  }
  if (::ftruncate(fd.get(), static_cast<off_t>(contents.size())) != 0) return errno;
  if (::fsync(fd.get()) != 0) return errno;
  if (::close(fd.release()) != 0) return errno;
  return 0;
}

// `check` (may be empty) runs right before the new text takes the old's place:
// a text from it refuses the write, which then changes nothing.
using LastCheck = std::function<std::optional<std::string>()>;

struct WriteFailure {
  int error = 0;            // the system's error, or
  std::string refusal = {};  // the check's text
};

std::optional<WriteFailure> replace(const std::string& path, const std::string& contents, const LastCheck& check) {
  auto target = write_target(path);
  std::optional<std::string> refusal;
  auto refused = [&]() -> std::optional<WriteFailure> {
    if (check && (refusal = check())) return WriteFailure{0, *refusal};
    return std::nullopt;
  };
  struct stat existing {};
  bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    if (auto no = refused()) return no;
    if (int error = write_to_device(path, contents)) return WriteFailure{error};
    return std::nullopt;
  }
  auto name = std::filesystem::path(target).filename().string();
  files::ReplaceOptions options;
  options.temporary_prefix = "." + name + ".zarn-";
  if (check) options.last_check = [&] { return (refusal = check()) ? 1 : 0; };
  auto replaced = files::replace_file(target, contents, options);
  if (replaced) return std::nullopt;
  auto [step, error] = replaced.error();
  if (step == files::ReplaceStep::Check) return WriteFailure{0, *refusal};
  // A folder that refuses new files (its permissions) may still hold a file
  // this user may write. Any other failure (no room, no inode left) keeps
  // the old file whole.
  bool folder_refused = step == files::ReplaceStep::Create && (error == EACCES || error == EPERM);
  if (!folder_refused || !exists || !S_ISREG(existing.st_mode)) return WriteFailure{error};
  if (auto no = refused()) return no;
  if (int failed = write_in_place(target, contents)) return WriteFailure{failed};
  return std::nullopt;
}

FileResult<void> make_parent(const std::string& path) {
  auto parent = parent_folder(path);
  if (parent.empty()) return {};
  std::error_code error;
  if (std::filesystem::is_directory(parent, error)) return {};
  std::filesystem::create_directories(parent, error);
  if (error) return std::unexpected(failure_text(path, error.value()));
  return {};
}

FileResult<void> write_with_check(const std::string& path, const std::string& contents, const LastCheck& check) {
  if (auto problem = nul_problem(path)) return std::unexpected(*problem);
  if (auto made = make_parent(path); !made) return made;
  auto failed = replace(path, contents, check);
  if (!failed) return {};
  if (!failed->refusal.empty()) return std::unexpected(failed->refusal);
  return std::unexpected(failure_text(path, failed->error));
}

}  // namespace

FileResult<void> write_file(const std::string& path, const std::string& contents) {
  return write_with_check(path, contents, nullptr);
}

FileResult<DiskStamp> write_file_checked(const std::string& path, const std::string& contents,
                                         const DiskStamp& expected, bool overwrite) {
  if (auto problem = nul_problem(path)) return std::unexpected(*problem);
  auto unchanged = [&]() -> std::optional<std::string> {
    auto now = current_stamp(path, expected.size);
    if (!now) return failure_text(path, now.error());
    if (!*now) return "deleted on disk: " + path_text(path);
    if (!same_content(**now, expected)) return "changed on disk: " + path_text(path);
    return std::nullopt;
  };
  // Checked before anything is made (a missing folder included), and again
  // once the new text is on disk beside the file, just before it takes the
  // file's place: a change made while the text was written is kept too.
  if (!overwrite)
    if (auto refusal = unchanged()) return std::unexpected(*refusal);
  if (auto written = write_with_check(path, contents, overwrite ? LastCheck{} : LastCheck{unchanged}); !written)
    return std::unexpected(written.error());
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) info.st_size = static_cast<off_t>(contents.size());
  // The hash of what this write put there; a program writing right after it
  // changes the size or the bytes, which the next check sees.
  auto stamp = stamp_of(info, contents);
  stamp.size = contents.size();
  return stamp;
}

}  // namespace zarn::editor
