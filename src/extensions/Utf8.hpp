// UTF-8 helpers for text that reaches the interface: folder names and paths
// are shown with invalid sequences replaced by U+FFFD, manifest texts are
// tested for Unicode white space, and names are lower-cased for sorting.
#pragma once
#include <string>
#include <string_view>

namespace zarn::extensions {

bool is_valid_utf8(std::string_view bytes);
// Each maximal invalid subsequence becomes one U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// True when `text` is empty or holds only Unicode White_Space characters.
bool is_blank(std::string_view text);
// Full Unicode lower-casing of valid UTF-8 text.
std::string unicode_lower(std::string_view text);

}  // namespace zarn::extensions
