// The id file is written to a temporary name, flushed and renamed into place,
// so a crash or a power loss never leaves a half-written id that a later
// start would keep.
#include "analytics/InstallId.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "base/files/ReplaceFile.hpp"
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

// Hidden while it is written, so that one left by a kill is never taken for
// the id; a failure keeps no id, and the next start makes one again.
void write_id(const fs::path& path, const std::string& id) {
  files::ReplaceOptions options;
  options.mode = 0644;
  (void)files::replace_file(path, id, options);
}

}  // namespace

std::string read_or_make_install_id(const fs::path& dir) {
  auto path = dir / kInstallIdFile;
  auto existing = trim_blanks(read_file(path));
  if (!existing.empty()) return existing;
  auto id = new_uuid_v4();
  std::error_code ec;
  fs::create_directories(dir, ec);
  write_id(path, id);
  return id;
}

}  // namespace zarn::analytics
