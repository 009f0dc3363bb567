// The id file is written to a temporary name, flushed and renamed into place,
// so a crash or a power loss never leaves a half-written id that a later
// start would keep.
#include "analytics/InstallId.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/files/SyncFolder.hpp"
#include "base/uuid/Uuid.hpp"

namespace zarn::analytics {

namespace fs = std::filesystem;

namespace {

std::string trim_blanks(const std::string& text) {
  const char* blanks = " \t\n\v\f\r";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file_atomically(const fs::path& path, const std::string& content) {
  // Hidden, so that one left by a kill is never taken for a file of ours.
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return;
  bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ok = (::fchmod(fd, 0644) == 0) && ok;
  // The bytes reach the disk before the name does, so a power loss cannot
  // leave a named but empty id file.
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return;
  }
  // And the rename itself.
  files::sync_folder(path.parent_path());
}

}  // namespace

std::string read_or_make_install_id(const fs::path& dir) {
  auto path = dir / kInstallIdFile;
  auto existing = trim_blanks(read_file(path));
  if (!existing.empty()) return existing;
  auto id = new_uuid_v4();
  std::error_code ec;
  fs::create_directories(dir, ec);
  write_file_atomically(path, id);
  return id;
}

}  // namespace zarn::analytics
