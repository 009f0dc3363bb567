// Version precedence decides whether the feed offers anything: only a
// strictly newer release is an update.
#include <gtest/gtest.h>

#include "updater/Version.hpp"

namespace zarn::updater {
namespace {

struct Order {
  const char* a;
  const char* b;
  int sign;
};

TEST(Version, OrdersBySemanticPrecedence) {
  const Order rows[] = {
      {"1.1.1", "1.1.1", 0},
      {"1.1.2", "1.1.1", 1},
      {"1.10.0", "1.9.9", 1},        // numbers, not text
      {"2.0.0-beta", "2.0.0", -1},   // a pre-release comes before its release
      {"2.0.0-beta.2", "2.0.0-beta.11", -1},
      {"2.0.0-alpha", "2.0.0-alpha.1", -1},
      {"2.0.0-1", "2.0.0-alpha", -1},  // numeric identifiers first
      {"v1.2.0", "1.2.0", 0},
      {"1.2.0+build.7", "1.2.0", 0},  // build metadata has no precedence
      {"0.9.0", "1.1.1", -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
    auto a = parse_version(row.a), b = parse_version(row.b);
    ASSERT_TRUE(a && b);
    int c = compare_versions(*a, *b);
    EXPECT_EQ((c > 0) - (c < 0), row.sign);
  }
}

TEST(Version, RefusesWhatIsNotAVersion) {
  for (const char* text : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "latest", "1.2.3-01"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_version(text));
  }
}

}  // namespace
}  // namespace zarn::updater
