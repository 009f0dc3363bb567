// updater_install_probe TARGET MARKER: installs 8 MiB over TARGET and, after
// the first piece is on disk, creates MARKER and waits to be killed.
#include <unistd.h>

#include <fstream>
#include <string>

#include "updater/Installer.hpp"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string bytes(8u << 20, 'n');
  std::string marker = argv[2];
  auto done = zarn::updater::replace_executable(argv[1], bytes, [&](std::uint64_t) {
    std::ofstream(marker) << "written";
    for (;;) ::pause();
  });
  return done ? 0 : 1;
}
