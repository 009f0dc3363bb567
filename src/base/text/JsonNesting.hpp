// How deeply a JSON text nests, read before it is parsed: parsed values are
// copied and destroyed recursively, so text from outside that nests too deep
// would overflow a thread's stack before any check on the value could run.
#pragma once
#include <cstddef>
#include <string_view>

namespace zarn::text {

// Whether arrays and objects in `json` nest deeper than `limit`. Brackets
// inside strings do not count. One pass; stops at the first level past it.
bool json_nests_deeper_than(std::string_view json, std::size_t limit);

}  // namespace zarn::text
