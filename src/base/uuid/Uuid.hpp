// Random identifiers: session ids, capture names, the install id.
#pragma once
#include <string>

namespace zarn {

// A random version-4 UUID in lower-case hyphenated form.
std::string new_uuid_v4();

}  // namespace zarn
