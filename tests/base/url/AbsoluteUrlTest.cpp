// The one URL parser: which texts are absolute URLs (and why not), the text
// browser panes and deep links keep, and the form a URL parser writes back,
// which the sign-in callback compares.
#include <gtest/gtest.h>

#include "base/url/AbsoluteUrl.hpp"

namespace zarn::url {
namespace {

TEST(AbsoluteUrl, DecidesWhatIsAbsoluteAndWhy) {
  struct Row {
    const char* in;
    // This form is only lightly cleaned: outer blanks and inner tabs go and the scheme becomes
    // lower case. The host keeps its capitals, port 00080 keeps its zeros and no slash is added
    // after a bare host.
    const char* text;   // the kept text, or null when refused
    const char* error;  // when refused
  } rows[] = {
      {"https://example.com/a?b#c", "https://example.com/a?b#c", nullptr},
      {"HTTPS://Example.com", "https://Example.com", nullptr},
      {"  http://a.test/\t\n  ", "http://a.test/", nullptr},
      {"http://a.\ttest/", "http://a.test/", nullptr},
      {"http://[::1]:8080/", "http://[::1]:8080/", nullptr},
      {"http://user:pw@host.test:65535/", "http://user:pw@host.test:65535/", nullptr},
      {"http://a.test:00080/", "http://a.test:00080/", nullptr},
      {"about:blank", "about:blank", nullptr},
      {"file:///tmp/x.html", "file:///tmp/x.html", nullptr},
      {"localhost:3000", "localhost:3000", nullptr},
      {"zarn:", "zarn:", nullptr},
      {"zarn:///path", "zarn:///path", nullptr},
      {"ZARN://Auth/Callback", "zarn://Auth/Callback", nullptr},
      {"example.com", nullptr, "relative URL without a base"},
      {"/path", nullptr, "relative URL without a base"},
      {"1http://a", nullptr, "relative URL without a base"},
      {"zarn", nullptr, "relative URL without a base"},
      {"", nullptr, "relative URL without a base"},
      {"http://", nullptr, "empty host"},
      {"https://:80/", nullptr, "empty host"},
      {"http://a b/", nullptr, "invalid domain character"},
      {"http://a%20b/", nullptr, "invalid domain character"},
      {"zarn://bad host/x", nullptr, "invalid domain character"},
      {"file://a b/x", nullptr, "invalid domain character"},
      {"http://a.test:65536/", nullptr, "invalid port number"},
      {"http://a.test:8o/", nullptr, "invalid port number"},
      {"zarn://host:http/", nullptr, "invalid port number"},
      {"http://[::1/", nullptr, "invalid IPv6 address"},
      {"http://[]/", nullptr, "invalid IPv6 address"},
      {"zarn://[::1]x/", nullptr, "invalid IPv6 address"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in);
    auto url = parse_absolute_url(row.in);
    if (row.text) {
      // The streamed part is evaluated only when the assertion fails, so the error is read only
      // when there is no URL to use.
      ASSERT_TRUE(url) << url.error();
      EXPECT_EQ(url->text, row.text);
    } else {
      ASSERT_FALSE(url) << url->text;
      EXPECT_EQ(url.error(), row.error);
    }
  }
}

// Web schemes get a lower-case host, a slash for an empty path, and backslashes turned into
// slashes in the path but not in the query. The zarn scheme gets none of this path work, and in
// "zarn:foo bar?q r" only the space in the query is escaped. Existing escapes stay as typed, even
// %63 and the malformed %zz.
TEST(AbsoluteUrl, WritesBackAsAUrlParserDoes) {
  struct Row {
    const char* in;
    const char* scheme;
    // With the C++ escapes resolved, the seventh input is http:\\a.test\x y\z?q\r. Its four
    // backslashes before the question mark become slashes, the space becomes %20, and the one in
    // the query stays.
    const char* written;
  } rows[] = {
      {"ZARN://auth/callback?code=a", "zarn", "zarn://auth/callback?code=a"},
      {"zarn://auth/cb?x=a b#f g", "zarn", "zarn://auth/cb?x=a%20b#f%20g"},
      {"zarn://auth/cb?%63ode=1&x=%zz&y=%2B", "zarn", "zarn://auth/cb?%63ode=1&x=%zz&y=%2B"},
      {"zarn:foo bar?q r", "zarn", "zarn:foo bar?q%20r"},
      {"zarn://h\x01st/p", "zarn", "zarn://h%01st/p"},
      {"HTTP://User@Example.COM", "http", "http://User@example.com/"},
      {"http:\\\\a.test\\x y\\z?q\\r", "http", "http://a.test/x%20y/z?q\\r"},
      {"https://a.test/p{x}?\"q\"#`f`", "https", "https://a.test/p%7Bx%7D?%22q%22#%60f%60"},
      {"https://a.test/caf\xc3\xa9", "https", "https://a.test/caf%C3%A9"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in);
    auto url = parse_absolute_url(row.in);
    ASSERT_TRUE(url) << url.error();
    // The scheme is checked apart from the written form and is lower case whatever the input used,
    // so callers can compare it directly.
    EXPECT_EQ(url->scheme, row.scheme);
    EXPECT_EQ(url->written, row.written);
  }
}

// The cut comes at whichever of ? and # appears first. In the second text the # comes before the
// ?, so cutting at the ? alone would leave "#f" in the log. A text with neither comes back whole.
TEST(AbsoluteUrl, LogFormLeavesOutQueryAndFragment) {
  EXPECT_EQ(url_for_log("https://a.test/p?q=1#f"), "https://a.test/p");
  EXPECT_EQ(url_for_log("https://a.test/p#f?x"), "https://a.test/p");
  EXPECT_EQ(url_for_log("about:blank"), "about:blank");
}

}  // namespace
}  // namespace zarn::url
