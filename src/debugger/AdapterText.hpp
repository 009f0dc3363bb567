// Byte-to-text rules of the bridge: adapter output, header blocks, port lines
// and file paths arrive as bytes, and the interface only takes valid UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace zarn::debugger {

// `bytes` as valid UTF-8, each maximal invalid subpart replaced by one U+FFFD
// (the rule the page's TextDecoder follows too).
std::string lossy_utf8(std::string_view bytes);

bool is_utf8(std::string_view bytes);

// `text` without Unicode white space (the 25 White_Space code points) at
// either end. `text` must be valid UTF-8.
std::string_view trim_white_space(std::string_view text);

}  // namespace zarn::debugger
