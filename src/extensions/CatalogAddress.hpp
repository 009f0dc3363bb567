// Where the extension store reads its catalog. The address is a build
// setting that never enters the repository: development and CI builds leave
// it empty, so they have no catalog and the store says so. The test-mode
// program also takes it from the environment, so window tests can point the
// store at a catalog served on loopback.
#pragma once
#include <string>
#include <string_view>

namespace zarn::extensions {

// The variable the test-mode program reads.
inline constexpr std::string_view kCatalogAddressVariable = "ZARN_EXTENSION_CATALOG_URL";

// `from_environment` wins when it is set and not empty (test mode only).
std::string choose_catalog_address(std::string_view built, const char* from_environment, bool test_mode);

// The address this program uses.
std::string catalog_address();

}  // namespace zarn::extensions
