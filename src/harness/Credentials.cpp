/*
 * Picks the home folder and tests an agent's credential file beneath it with a single stat call.
 */
#include "harness/Credentials.hpp"

#include <sys/stat.h>

#include "harness/KnownHarnesses.hpp"

namespace zarn::harness {

std::optional<std::filesystem::path> credentials_home(const std::optional<std::string>& userprofile,
                                                      const std::optional<std::string>& home) {
  if (userprofile) return std::filesystem::path(*userprofile);
  if (home) return std::filesystem::path(*home);
  return std::nullopt;
}

bool has_credentials(std::string_view id, const std::optional<std::filesystem::path>& home) {
  auto file = credential_file(id);
  // An agent without a known file, or a missing home, counts as not signed in before the file
  // system is touched.
  if (!home || !file) return false;
  auto path = *home / *file;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

}  // namespace zarn::harness
