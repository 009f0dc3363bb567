// Which catalog the store reads: the build's address, unless the test-mode
// program is given one in its environment.
#include <gtest/gtest.h>

#include "extensions/CatalogAddress.hpp"

namespace zarn::extensions {
namespace {

// Runs choose_catalog_address over seven combinations of built address, environment value and
// test-mode flag, and compares each answer with the expected address.
TEST(CatalogAddressTest, TheEnvironmentOnlyCountsInTestModeAndWhenNotEmpty) {
  struct Case {
    const char* built;
    // A null pointer means the variable is unset; the last row holds an empty one instead, and
    // both leave the built address in force in test mode.
    const char* env;
    bool test_mode;
    const char* expected;
  };
  const Case cases[] = {
      {"", nullptr, false, ""},
      {"", nullptr, true, ""},
      {"https://cat.example/index.json", nullptr, true, "https://cat.example/index.json"},
      {"", "http://127.0.0.1:4000/index.json", false, ""},
      {"https://cat.example/index.json", "http://127.0.0.1:4000/index.json", false, "https://cat.example/index.json"},
      {"https://cat.example/index.json", "http://127.0.0.1:4000/index.json", true, "http://127.0.0.1:4000/index.json"},
      {"https://cat.example/index.json", "", true, "https://cat.example/index.json"},
  };
  // Null is printed as (unset) because streaming a null char pointer is undefined.
  for (const auto& c : cases)
    EXPECT_EQ(choose_catalog_address(c.built, c.env, c.test_mode), c.expected)
        << "built=" << c.built << " env=" << (c.env ? c.env : "(unset)") << " test_mode=" << c.test_mode;
}

}  // namespace
}  // namespace zarn::extensions
