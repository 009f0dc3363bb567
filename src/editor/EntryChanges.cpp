/*
 * Creates, renames and deletes entries, answering an empty result on success or a text naming the
 * path on failure. Paths with a NUL byte are refused first. Creation and rename then look for an
 * existing entry, make missing parent folders and try an exclusive system call; parent folders
 * made on the way stay even when that last step fails. Deletion either unlinks one entry or
 * removes a whole tree.
 */
#include "editor/EntryChanges.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "editor/PathChecks.hpp"
#include "editor/TreeRemoval.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::editor {

namespace {

// A dangling link counts as absent here, as does any path stat fails on; the exclusive mkdir, open
// and renameat2 still report such a link as EEXIST.
bool exists_following_links(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string arrow_failure(const std::string& from, const std::string& to, int error) {
  // "{from} → {to}: {error}" with the system's text after the colon.
  auto text = failure_text(to, error);
  return path_text(from) + " \u2192 " + text;
}

}  // namespace

FileResult<void> create_entry(const std::string& path, bool is_dir) {
  if (auto problem = nul_problem(path)) return std::unexpected(*problem);
  if (exists_following_links(path)) return std::unexpected("already exists: " + path_text(path));
  auto parent = parent_folder(path);
  std::error_code parent_error;
  if (!parent.empty()) std::filesystem::create_directories(parent, parent_error);
  if (is_dir) {
    // Only the folder case reports this error; for a file, the open below fails by itself when the
    // parent is missing.
    if (parent_error) return std::unexpected(failure_text(path, parent_error.value()));
    if (::mkdir(path.c_str(), 0777) != 0)
      return std::unexpected(errno == EEXIST ? "already exists: " + path_text(path) : failure_text(path, errno));
    return {};
  }
  // Exclusive and not through a link: a file or a dangling link that
  // appeared since the check is not written through.
  process::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) return std::unexpected(errno == EEXIST ? "already exists: " + path_text(path) : failure_text(path, errno));
  return {};
}

FileResult<void> rename_entry(const std::string& from, const std::string& to) {
  if (auto problem = nul_problem(from)) return std::unexpected(*problem);
  if (auto problem = nul_problem(to)) return std::unexpected(*problem);
  if (exists_following_links(to)) return std::unexpected("target already exists: " + path_text(to));
  auto parent = parent_folder(to);
  std::error_code ignored;
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int error = errno;
  if (error == EEXIST) return std::unexpected("target already exists: " + path_text(to));
  // A file system without exclusive rename: the check above is all we have.
  if ((error == EINVAL || error == ENOSYS) && ::rename(from.c_str(), to.c_str()) == 0) return {};
  // For these two codes the plain rename ran and failed, so errno now holds its reason, which
  // tells more than the unsupported flag.
  if (error == EINVAL || error == ENOSYS) error = errno;
  return std::unexpected(arrow_failure(from, to, error));
}

FileResult<void> delete_entry(const std::string& path) {
  if (auto problem = nul_problem(path)) return std::unexpected(*problem);
  if (auto problem = delete_problem(path)) return std::unexpected(*problem);
  struct stat own {};
  // lstat looks at a link itself, so a link to a folder is unlinked and the folder it names stays.
  if (::lstat(path.c_str(), &own) != 0) return std::unexpected(failure_text(path, errno));
  int error = S_ISDIR(own.st_mode) ? remove_tree(path) : (::unlink(path.c_str()) == 0 ? 0 : errno);
  if (error) return std::unexpected(failure_text(path, error));
  return {};
}

}  // namespace zarn::editor
