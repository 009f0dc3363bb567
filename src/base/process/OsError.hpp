// The one spelling of an operating-system error in texts the interface sees:
// the system's message followed by its number, "Input/output error (os error 5)".
#pragma once
#include <string>

namespace zarn::process {

std::string os_error_text(int error);

}  // namespace zarn::process
