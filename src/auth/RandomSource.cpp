/*
 * Adapts getrandom to the RandomSource contract, looping until the span is full because one call
 * may return fewer bytes than asked or be interrupted by a signal.
 */
#include "auth/RandomSource.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace zarn::auth {

RandomSource system_random() {
  return [](std::span<std::uint8_t> out) -> std::expected<void, std::string> {
    std::size_t filled = 0;
    while (filled < out.size()) {
      ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(std::string(std::strerror(errno)));
      }
      filled += static_cast<std::size_t>(n);
    }
    return {};
  };
}

}  // namespace zarn::auth
