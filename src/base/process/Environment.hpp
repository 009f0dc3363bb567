// The environment a child starts with and the search for its program.
// The program is looked up on the PATH of the environment the child gets,
// not on ours (execvpe would search the caller's), so an override of PATH
// decides which program starts.
#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::process {

// One change over the starting environment: set `name` to `value`, or
// remove it when `value` is none.
struct EnvChange {
  std::string name;
  std::optional<std::string> value;
};

// "NAME=value" entries: ours (when `inherit`) with `changes` applied in
// order; a set replaces in place, a new name goes last. Fails with EINVAL
// for an empty name, a name holding '=' or NUL, or a value holding NUL.
std::expected<std::vector<std::string>, int> build_environment(bool inherit, const std::vector<EnvChange>& changes);

// The value of `name` in such a list, or none.
std::optional<std::string> environment_value(const std::vector<std::string>& env, std::string_view name);

// The first regular, executable file called `name` in the folders of
// `search_path` (':'-separated; empty entries are skipped, never taken as
// the current folder). A name holding '/' is not searched: none.
std::optional<std::filesystem::path> find_program(std::string_view name, std::string_view search_path);

// The search path used when the environment has no PATH.
inline constexpr std::string_view kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

}  // namespace zarn::process
