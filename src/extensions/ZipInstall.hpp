// Unpacking a downloaded extension archive into the user root: into a hidden
// staging folder first, then swapped into place in one atomic exchange, so
// a failure at any step leaves the installed copy as it was.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::extensions {

struct UnpackLimits {
  std::uint64_t max_entries = 10'000;
  std::uint64_t max_unpacked_bytes = 1ull << 30;  // 1 GiB
};

// The archive entry `name` as a path inside the target folder, with "." and
// ".." resolved; none when it is not enclosed (a NUL byte, a leading "/", or
// a ".." that climbs above the top).
std::optional<std::filesystem::path> enclosed_name(std::string_view name);

// The staging folder of `destination`: ".<name>.installing" beside it.
std::filesystem::path staging_folder_of(const std::filesystem::path& destination);

// Unpacks `archive` into the staging folder and swaps it into `destination`.
// When the staged manifest names another id than `expected_id`, nothing is
// swapped and the old copy stays.
std::expected<void, std::string> install_zip_blocking(std::string_view archive, const std::filesystem::path& destination,
                                                      const std::string& expected_id, const UnpackLimits& limits);

}  // namespace zarn::extensions
