/*
 * Picks the first available folder from the environment or the working directory and returns it as
 * displayable text.
 */
#include "editor/HomeDir.hpp"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "editor/EditorRecords.hpp"

namespace zarn::editor {

std::string home_dir() {
  for (const char* name : {"USERPROFILE", "HOME"})
    if (const char* value = std::getenv(name)) return path_text(value);
  std::vector<char> buffer(4096);
  while (true) {
    if (::getcwd(buffer.data(), buffer.size())) return path_text(buffer.data());
    // ERANGE means the buffer was too short: 4096 bytes become 8192, and so on.
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace zarn::editor
