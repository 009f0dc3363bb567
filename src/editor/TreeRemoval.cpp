#include "editor/TreeRemoval.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::editor {

namespace {

int remove_folder_at(int parent_fd, const char* name);

// Removes everything inside the folder open as `fd` (which this takes over).
int remove_contents(int fd) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    int error = errno;
    ::close(fd);
    return error;
  }
  // Names first, then removal, so the listing never sees its own changes.
  std::vector<std::pair<std::string, bool>> names;
  while (true) {
    errno = 0;
    const dirent* item = ::readdir(dir);
    if (!item) break;
    std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name, item->d_type == DT_DIR);
    if (item->d_type == DT_UNKNOWN) {
      struct stat own {};
      names.back().second = ::fstatat(::dirfd(dir), item->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
    }
  }
  int error = errno;
  for (const auto& [name, is_dir] : names) {
    if (error) break;
    if (is_dir) {
      error = remove_folder_at(::dirfd(dir), name.c_str());
    } else if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0) {
      error = errno;
      // It became a folder since the listing.
      if (error == EISDIR || error == EPERM) error = remove_folder_at(::dirfd(dir), name.c_str());
    }
  }
  ::closedir(dir);
  return error;
}

int remove_folder_at(int parent_fd, const char* name) {
  // O_NOFOLLOW: a link that replaced the folder fails here instead of being
  // walked into.
  int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (error == ELOOP || error == ENOTDIR) return ::unlinkat(parent_fd, name, 0) == 0 ? 0 : errno;
    return error;
  }
  if (int error = remove_contents(fd)) return error;
  return ::unlinkat(parent_fd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

int remove_tree(const std::string& path) { return remove_folder_at(AT_FDCWD, path.c_str()); }

}  // namespace zarn::editor
