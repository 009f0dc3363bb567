// Extension names are sorted by their full Unicode lower-case form.
#pragma once
#include <string>
#include <string_view>

namespace zarn::extensions {

// Full Unicode lower-casing of valid UTF-8 text.
std::string unicode_lower(std::string_view text);

}  // namespace zarn::extensions
