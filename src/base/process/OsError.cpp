#include "base/process/OsError.hpp"

#include <fmt/format.h>

#include <cstring>

namespace zarn::process {

std::string os_error_text(int error) {
  // strerrordesc_np ignores the locale, so the text is the same everywhere.
  const char* description = ::strerrordesc_np(error);
  if (!description) return fmt::format("Unknown error {} (os error {})", error, error);
  return fmt::format("{} (os error {})", description, error);
}

}  // namespace zarn::process
