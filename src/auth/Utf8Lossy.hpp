// Bytes from outside (a callback's decoded query, a server's error body)
// become text for events and error answers, which must be valid UTF-8: every
// invalid sequence is replaced by U+FFFD, one per maximal invalid subpart.
#pragma once
#include <string>
#include <string_view>

namespace zarn::auth {

std::string utf8_lossy(std::string_view bytes);

}  // namespace zarn::auth
