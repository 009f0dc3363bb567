/*
 * Opens the folder read-only and fsyncs that descriptor, which is closed whether or not the flush
 * succeeded.
 */
#include "base/files/SyncFolder.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace zarn::files {

bool sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed;
}

}  // namespace zarn::files
