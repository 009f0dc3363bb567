/*
 * Reads the process's argument list from procfs and separates the framework's own switch from it.
 */
#include "framework/ipc/LaunchArgs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace zarn::framework {

std::vector<std::string> own_arguments() {
  std::vector<std::string> argv;
  int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return argv;
  std::string data;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file and a read error both stop here and keep what was read so far.
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::size_t start = 0;
  while (start < data.size()) {
    // Empty arguments survive: "a\0\0b\0" gives "a", "" and "b".
    auto end = data.find('\0', start);
    if (end == std::string::npos) end = data.size();
    argv.emplace_back(data, start, end - start);
    start = end + 1;
  }
  return argv;
}

LaunchArgs split_launch_args(std::vector<std::string> argv, bool honour_automation) {
  LaunchArgs out;
  if (honour_automation && argv.size() > 1) {
    auto first_arg = argv.begin() + 1;
    auto kept = std::remove(first_arg, argv.end(), std::string(kAutomationSwitch));
    // Must be read before erase(). The program path is not searched: {"app", "--automation", "x"}
    // becomes {"app", "x"} with automation set.
    out.automation = kept != argv.end();
    argv.erase(kept, argv.end());
  }
  out.argv = std::move(argv);
  return out;
}

}  // namespace zarn::framework
