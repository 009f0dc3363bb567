/*
 * Builds the "NAME=value" list for a child, reads a value back from such a list and finds a
 * program in a list of folders. The functions keep no state between calls. The list from
 * build_environment feeds environment_value, whose PATH result can then serve as the search_path
 * of find_program.
 */
#include "base/process/Environment.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace zarn::process {
namespace {

bool valid_name(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// An entry without '=' is all name, as find then gives npos.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::expected<std::vector<std::string>, int> build_environment(bool inherit, const std::vector<EnvChange>& changes) {
  std::vector<std::string> env;
  if (inherit) {
    for (char** entry = environ; entry && *entry; ++entry) env.emplace_back(*entry);
  }
  for (const auto& change : changes) {
    if (!valid_name(change.name)) return std::unexpected(EINVAL);
    if (change.value && change.value->find('\0') != std::string::npos) return std::unexpected(EINVAL);
    bool replaced = false;
    // Visits the whole list, since a name may occur twice: setting A to 9 in A=1, B=2, A=3 leaves
    // A=9, B=2.
    for (auto it = env.begin(); it != env.end();) {
      if (name_of(*it) != change.name) {
        ++it;
        continue;
      }
      if (change.value && !replaced) {
        *it = change.name + "=" + *change.value;
        replaced = true;
        ++it;
      } else {
        it = env.erase(it);  // an unset, or a duplicate of a replaced name
      }
    }
    if (change.value && !replaced) env.push_back(change.name + "=" + *change.value);
  }
  return env;
}

std::optional<std::string> environment_value(const std::vector<std::string>& env, std::string_view name) {
  for (const auto& entry : env) {
    if (name_of(entry) == name && entry.size() > name.size()) return entry.substr(name.size() + 1);
    if (name_of(entry) == name) return std::string();
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_program(std::string_view name, std::string_view search_path) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  while (true) {
    auto colon = search_path.find(':');
    // Without a colon this takes the rest, so the last folder is tried before the loop ends.
    auto folder = search_path.substr(0, colon);
    if (!folder.empty()) {
      std::filesystem::path candidate = std::filesystem::path(folder) / name;
      struct stat info {};
      // A folder can pass X_OK too, hence the S_ISREG test; stat follows links, so a link to a
      // program counts.
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) return std::nullopt;
    search_path.remove_prefix(colon + 1);
  }
}

}  // namespace zarn::process
