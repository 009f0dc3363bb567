// One JSON type for the whole program. `json` sorts object members, which is
// the rule for generic values; `ordered_json` keeps the declared order of fixed
// result records.
#pragma once
#include <nlohmann/json.hpp>

namespace zarn {
using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;
}  // namespace zarn
