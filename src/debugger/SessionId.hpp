// Debug session ids: random version-4 UUIDs in lower-case hyphenated form.
#pragma once
#include <string>

namespace zarn::debugger {

std::string new_session_id();

}  // namespace zarn::debugger
