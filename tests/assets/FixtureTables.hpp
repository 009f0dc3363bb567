// The tables the test build generates with zarn-asset-table-gen: one from
// tests/assets/table-dist, one from an empty folder.
#pragma once
#include <filesystem>
#include <string>

#include "assets/AssetTable.hpp"

namespace zarn::assets::testing {

const AssetTable& fixture_assets();
const AssetTable& empty_assets();

inline const std::filesystem::path kFixtureDist{ZARN_TEST_TABLE_DIST};

// The plain bytes of a fixture file, read from the folder the table was made from.
std::string fixture_file(std::string_view key);

}  // namespace zarn::assets::testing
