#include "extensions/CatalogAddress.hpp"

#include <cstdlib>

#ifndef ZARN_EXTENSION_CATALOG_URL
#define ZARN_EXTENSION_CATALOG_URL ""
#endif

namespace zarn::extensions {

std::string choose_catalog_address(std::string_view built, const char* from_environment, bool test_mode) {
  if (test_mode && from_environment && *from_environment) return from_environment;
  return std::string(built);
}

std::string catalog_address() {
#ifdef ZARN_EXTENSION_TEST_CATALOG
  constexpr bool test_mode = true;
#else
  constexpr bool test_mode = false;
#endif
  return choose_catalog_address(ZARN_EXTENSION_CATALOG_URL,
                                std::getenv(std::string(kCatalogAddressVariable).c_str()), test_mode);
}

}  // namespace zarn::extensions
