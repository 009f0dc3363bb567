// One JSON type for the whole program. `json` sorts object members, which is
// the rule for generic values; `ordered_json` keeps the declared order of fixed
// result records, and every reply travels as one (see Reply), so a generic
// value keeps its sorted members and a record its declared ones.
#pragma once
#include <nlohmann/json.hpp>

namespace zarn {
using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;
}  // namespace zarn
