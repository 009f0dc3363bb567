// A small file tree for the editor command tests, made fresh per case:
//   a, B, C        files ("a" holds "alpha\n")
//   .hidden        file
//   z/inside       a folder with one file
//   link-to-z      link to the folder z (relative target "z")
//   dangling       link to "nowhere", which does not exist
//   outside/keep   a folder that a link inside tree/ points to
//   tree/x/y/deep  nested folders, and tree/link-out -> ../outside
#pragma once
#include <fstream>
#include <sstream>

#include "support/ScratchDir.hpp"

namespace zarn::testing {

inline void put(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class EditorTree {
 public:
  EditorTree() {
    namespace fs = std::filesystem;
    put(dir / "a", "alpha\n");
    put(dir / "B", "bb");
    put(dir / "C", "c");
    put(dir / ".hidden", "");
    put(dir / "z/inside", "in");
    fs::create_directory_symlink("z", dir / "link-to-z");
    fs::create_symlink("nowhere", dir / "dangling");
    put(dir / "outside/keep", "keep");
    put(dir / "tree/x/y/deep", "deep");
    fs::create_directory_symlink("../outside", dir / "tree/link-out");
  }
  std::string operator/(const std::string& relative) const { return (dir / relative).string(); }
  std::string root() const { return dir.path().string(); }

  ScratchDir dir;
};

}  // namespace zarn::testing
