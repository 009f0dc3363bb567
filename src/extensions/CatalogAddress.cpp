/*
 * Picks the catalog address and the test authority file by one rule: in test mode a non-empty
 * environment value wins, otherwise the built-in text stands.
 */
#include "extensions/CatalogAddress.hpp"

#include <cstdlib>

#ifndef ZARN_EXTENSION_CATALOG_URL
#define ZARN_EXTENSION_CATALOG_URL ""
#endif

namespace zarn::extensions {

std::string choose_catalog_address(std::string_view built, const char* from_environment, bool test_mode) {
  // The null test must come before the dereference, because getenv returns null for an unset
  // variable.
  if (test_mode && from_environment && *from_environment) return from_environment;
  return std::string(built);
}

namespace {

#ifdef ZARN_EXTENSION_TEST_CATALOG
constexpr bool kTestMode = true;
#else
constexpr bool kTestMode = false;
#endif

}  // namespace

std::string catalog_address() {
  return choose_catalog_address(ZARN_EXTENSION_CATALOG_URL,
                                std::getenv(std::string(kCatalogAddressVariable).c_str()), kTestMode);
}

std::string test_store_authority() {
  return choose_catalog_address("", std::getenv(std::string(kStoreAuthorityVariable).c_str()), kTestMode);
}

}  // namespace zarn::extensions
