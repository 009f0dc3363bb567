// The deep-link rule for a launch's command line, and what a link found by it
// does: becomes the current link and is announced once to native listeners.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "framework/ipc/DeepLinks.hpp"

namespace zarn::framework {
namespace {

// Tests the rule on plain argument lists first and then the DeepLinks object that applies it to
// launches. One function picks the link out of a command line, another strips links from it, and
// handle_argv keeps the link found as the current one and announces it on an EventBus.
// Announcements and the current link have the same form, a JSON array holding one URL string. The
// event tests pump the ManualMainThread before they look at what was heard.
constexpr std::array<std::string_view, 1> kSchemes{"zarn"};

struct ArgvRow {
  const char* what;
  std::vector<std::string> argv;
  std::optional<std::string> link;
};

TEST(DeepLinkRule, OnlyOneUrlOfAConfiguredSchemeCounts) {
  const ArgvRow rows[] = {
      {"the sign-in callback", {"zarn", "zarn://auth/callback?code=a&state=b"}, "zarn://auth/callback?code=a&state=b"},
      {"no argument", {"zarn"}, std::nullopt},
      {"nothing at all", {}, std::nullopt},
      {"two links", {"zarn", "zarn://a", "zarn://b"}, std::nullopt},
      {"a link and a switch", {"zarn", "--verbose", "zarn://a"}, std::nullopt},
      {"another scheme", {"zarn", "https://example.invalid/auth/callback?code=a"}, std::nullopt},
      {"a scheme that only starts alike", {"zarn", "zarnext://localhost/x"}, std::nullopt},
      {"scheme case is not significant", {"zarn", "ZARN://Auth/Callback"}, "zarn://Auth/Callback"},
      {"a bare scheme is a URL", {"zarn", "zarn:"}, "zarn:"},
      {"no colon: not absolute", {"zarn", "zarn"}, std::nullopt},
      {"a path", {"zarn", "/home/me/zarn://x"}, std::nullopt},
      {"a scheme may not start with a digit", {"zarn", "1zarn://x"}, std::nullopt},
      {"a blank inside the host", {"zarn", "zarn://exa mple/"}, std::nullopt},
      {"a port out of range", {"zarn", "zarn://host:65536/"}, std::nullopt},
      {"the largest port", {"zarn", "zarn://host:65535/"}, "zarn://host:65535/"},
      {"a port that is not a number", {"zarn", "zarn://host:http/"}, std::nullopt},
      {"an IPv6 host", {"zarn", "zarn://[::1]:8/x"}, "zarn://[::1]:8/x"},
      {"a broken IPv6 host", {"zarn", "zarn://[::1/x"}, std::nullopt},
      {"surrounding blanks are not part of it", {"zarn", "  zarn://auth/callback \n"}, "zarn://auth/callback"},
      {"an empty host", {"zarn", "zarn:///path"}, "zarn:///path"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(deep_link_from_argv(row.argv, kSchemes), row.link);
  }
}

// Stripping is broader than picking: a link goes even when switches beside it would have kept it
// from counting, and the other arguments stay in order. Left in place, the link could be handled a
// second time by the restarted program. The first element is never removed, even if it looks like
// a link.
TEST(DeepLinkRule, ARestartDropsTheLinkItWasStartedBy) {
  struct Row {
    const char* what;
    std::vector<std::string> argv, again;
  };
  const Row rows[] = {
      {"the sign-in callback", {"zarn", "zarn://auth/callback?code=a"}, {"zarn"}},
      {"switches stay", {"zarn", "--automation", "ZARN://x", "--port=1"}, {"zarn", "--automation", "--port=1"}},
      {"another scheme stays", {"zarn", "https://example.invalid/"}, {"zarn", "https://example.invalid/"}},
      {"the program path stays whatever it is", {"zarn://odd"}, {"zarn://odd"}},
      {"nothing at all", {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(without_deep_links(row.argv, kSchemes), row.again);
  }
}

class DeepLinkEvents : public ::testing::Test {
 protected:
  // The order of these members matters, since events is built from main and links from events.
  std::shared_ptr<ManualMainThread> main = std::make_shared<ManualMainThread>();
  EventBus events{main};
  DeepLinks links{kSchemes, events};
  std::vector<json> heard;
  void SetUp() override {
    events.listen(kNewUrlEvent, [this](const json& payload) { heard.push_back(payload); });
  }
};

TEST_F(DeepLinkEvents, ALinkBecomesCurrentAndIsAnnouncedOnce) {
  // This is a JSON null, not a null pointer; current() gives a JSON value in either state.
  EXPECT_EQ(links.current(), nullptr) << "no link before any launch carried one";
  EXPECT_TRUE(links.handle_argv(std::vector<std::string>{"zarn", "zarn://auth/callback?code=a"}));
  main->run_pending();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], json::array({"zarn://auth/callback?code=a"}));
  EXPECT_EQ(links.current(), json::array({"zarn://auth/callback?code=a"}));
}

// A launch that yields no link neither replaces nor clears the current one, and handle_argv
// returns false for it. The two-link launch shows this for arguments that are valid links one by
// one.
TEST_F(DeepLinkEvents, ALaunchWithoutALinkChangesNothing) {
  links.handle_argv(std::vector<std::string>{"zarn", "zarn://first"});
  EXPECT_FALSE(links.handle_argv(std::vector<std::string>{"zarn", "zarn://a", "zarn://b"}));
  EXPECT_FALSE(links.handle_argv(std::vector<std::string>{"zarn", "https://example.invalid/"}));
  main->run_pending();
  EXPECT_EQ(heard.size(), 1u) << "only the launch with a link was announced";
  EXPECT_EQ(links.current(), json::array({"zarn://first"}));
}

}  // namespace
}  // namespace zarn::framework
