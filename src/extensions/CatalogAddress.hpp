// Where the extension store reads its catalog. The address is a build
// setting that never enters the repository: development and CI builds leave
// it empty, so they have no catalog and the store says so. The test-mode
// program also takes it from the environment, with an authority to trust, so
// window tests can point the store at a catalog served over https on
// loopback.
#pragma once
#include <string>
#include <string_view>

namespace zarn::extensions {

// The variable the test-mode program reads.
inline constexpr std::string_view kCatalogAddressVariable = "ZARN_EXTENSION_CATALOG_URL";

// The PEM file of the authority the test-mode store trusts instead of the
// system's; the program of a release build reads no such variable.
inline constexpr std::string_view kStoreAuthorityVariable = "ZARN_EXTENSION_CA_FILE";

// `from_environment` wins when it is set and not empty (test mode only).
std::string choose_catalog_address(std::string_view built, const char* from_environment, bool test_mode);

// The address this program uses.
std::string catalog_address();

// The test-mode program's authority file; empty elsewhere.
std::string test_store_authority();

}  // namespace zarn::extensions
