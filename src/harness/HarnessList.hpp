// `list_harnesses`: for each known agent, whether it is on the PATH, in WSL
// and signed in. Nothing is kept between calls; every call looks again.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "harness/KnownHarnesses.hpp"

namespace zarn::harness {

// What the listing looks at in our environment.
struct HarnessSurroundings {
  std::string search_path;                 // $PATH
  std::optional<std::string> userprofile;  // $USERPROFILE
  std::optional<std::string> home;         // $HOME
  static HarnessSurroundings current();
};

// One entry per KNOWN_HARNESSES id, in that order.
std::vector<HarnessInfo> list_harnesses(const HarnessSurroundings& surroundings);

}  // namespace zarn::harness
