/*
 * Combines three independent checks into one record per known agent: the search path, a WSL probe
 * and the credential file. The environment is read in current() and passed in, so list_harnesses
 * itself depends only on its argument for these values.
 */
#include "harness/HarnessList.hpp"

#include <algorithm>
#include <cstdlib>

#include "harness/Credentials.hpp"
#include "harness/WslProbe.hpp"
#include "base/process/Environment.hpp"

namespace zarn::harness {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

HarnessSurroundings HarnessSurroundings::current() {
  return {variable("PATH").value_or(""), variable("USERPROFILE"), variable("HOME")};
}

std::vector<HarnessInfo> list_harnesses(const HarnessSurroundings& surroundings) {
  // The probe and the home lookup run once before the loop, and their results serve every agent.
  auto in_wsl = probe_wsl(surroundings.search_path);
  auto home = credentials_home(surroundings.userprofile, surroundings.home);
  std::vector<HarnessInfo> infos;
  for (auto id : KNOWN_HARNESSES) {
    HarnessInfo info;
    info.id = id;
    info.windows = process::find_program(id, surroundings.search_path).has_value();
    info.wsl = std::ranges::find(in_wsl, id) != in_wsl.end();
    info.authed = has_credentials(id, home);
    infos.push_back(std::move(info));
  }
  return infos;
}

}  // namespace zarn::harness
