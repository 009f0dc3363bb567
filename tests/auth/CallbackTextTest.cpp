// How the sign-in reads the texts that reach it from outside: the callback's
// query (keys raw, values form-decoded, invalid UTF-8 replaced, the fragment
// cut off), which deliveries of "deep-link://new-url" start completions, the
// id token's claims, and the token endpoint's answers.
#include <gtest/gtest.h>

#include "auth/Base64Url.hpp"
#include "auth/CallbackQuery.hpp"
#include "auth/DeepLinkListener.hpp"
#include "auth/TokenRequest.hpp"
#include "auth/UrlEncoding.hpp"
#include "auth/UserProfile.hpp"

namespace zarn::auth {
namespace {

// Makes an absent value and an empty one look different in the tables: nullopt becomes "-" and an
// empty text becomes "[]". A value that is itself a hyphen would show as "[-]", so the two cannot
// be confused.
std::string show(const std::optional<std::string>& value) { return value ? "[" + *value + "]" : "-"; }

// Each row gives one URL and the three fields expected from it, so a row also checks that the
// fields it does not mention stay absent.
TEST(CallbackQuery, Table) {
  struct Row {
    const char* why;
    const char* url;
    const char* code;  // "-" when absent, else "[value]"
    const char* state;
    const char* error;
  };
  // The rows fix the order of the steps. The fragment is cut off before the "?" is looked for,
  // pieces are split at "&" before values are decoded, and keys are never decoded, so "%63ode" is
  // not "code". error and error_description fill the same field, and the later one wins. In the
  // U+FFFD row the literal is split before "b" because a hex escape would otherwise take the "b"
  // as another digit.
  const Row rows[] = {
      {"plain", "zarn://auth/callback?code=abc&state=xyz", "[abc]", "[xyz]", "-"},
      {"no query at all", "zarn://auth/callback", "-", "-", "-"},
      {"a plus is a blank", "zarn://auth/callback?code=a+b", "[a b]", "-", "-"},
      {"an encoded plus is a plus", "zarn://auth/callback?code=a%2Bb", "[a+b]", "-", "-"},
      {"an encoded ampersand stays inside the value", "zarn://x?code=a%26b&state=s", "[a&b]", "[s]", "-"},
      {"bad escapes stay as written", "zarn://x?code=%zz&state=ab%4", "[%zz]", "[ab%4]", "-"},
      {"a lone percent at the end", "zarn://x?code=%", "[%]", "-", "-"},
      {"upper and lower case hex", "zarn://x?code=%c3%A9", "[\xC3\xA9]", "-", "-"},
      {"an invalid byte becomes U+FFFD", "zarn://x?code=a%FFb", "[a\xEF\xBF\xBD" "b]", "-", "-"},
      {"keys are compared as written", "zarn://x?Code=1&%63ode=2&STATE=3", "-", "-", "-"},
      {"a key without = has an empty value", "zarn://x?code&state=", "[]", "[]", "-"},
      {"a later piece replaces an earlier one", "zarn://x?code=1&code=2", "[2]", "-", "-"},
      {"a value is split at its first =", "zarn://x?state=a=b", "-", "[a=b]", "-"},
      {"error then description: the description wins", "zarn://x?error=access_denied&error_description=User+left",
       "-", "-", "[User left]"},
      {"description then error: the error wins", "zarn://x?error_description=User+left&error=access_denied", "-",
       "-", "[access_denied]"},
      {"the fragment is not part of the state", "zarn://auth/callback?code=c&state=s#_=_", "[c]", "[s]", "-"},
      {"a question mark inside the fragment starts no query", "zarn://auth/callback#?code=c", "-", "-", "-"},
      {"empty pieces are ignored", "zarn://x?&&code=c&", "[c]", "-", "-"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto params = parse_callback_query(row.url);
    EXPECT_EQ(show(params.code), row.code);
    EXPECT_EQ(show(params.state), row.state);
    EXPECT_EQ(show(params.error), row.error);
  }
}

// Feeds accepted_callbacks the JSON payload of one delivery and compares the URLs it returns, in
// order, with those expected to start a completion.
TEST(DeepLinkDelivery, WhichLinksStartACompletion) {
  struct Row {
    const char* why;
    const char* payload;  // JSON
    std::vector<std::string> started;
  };
  // Two kinds of unwanted element are treated differently. A valid URL of another kind is skipped
  // and the rest still count, and "zarn:foo" is among these because it lacks the "//". An element
  // that is no text or does not parse as a URL empties the whole result, even when a good callback
  // came before it. Accepted links are returned in their parsed form: the scheme in lower case,
  // blanks as %20, existing escapes untouched. Repeats are kept.
  const Row rows[] = {
      {"one callback", R"(["zarn://auth/callback?code=a&state=b"])", {"zarn://auth/callback?code=a&state=b"}},
      {"not an array", R"({"url":"zarn://auth/callback?code=a"})", {}},
      {"a bare text", R"("zarn://auth/callback?code=a")", {}},
      {"empty list", "[]", {}},
      {"the scheme is case-blind and written back in lower case", R"(["ZARN://auth/callback?code=a"])",
       {"zarn://auth/callback?code=a"}},
      {"any zarn:// path counts, other links are skipped",
       R"(["zarn:foo", "https://example.test/auth/callback?code=a", "zarn://other/path"])", {"zarn://other/path"}},
      {"one unparsable URL stops the whole delivery", R"(["zarn://auth/callback?code=a", "not a url"])", {}},
      {"so does an element that is not a text", R"(["zarn://auth/callback?code=a", 5])", {}},
      {"a blank inside a host is invalid", R"(["zarn://auth/x", "zarn://bad host/x"])", {}},
      {"a port out of range is invalid", R"(["zarn://auth:99999/callback"])", {}},
      {"an http URL without a host is invalid", R"(["zarn://auth/x", "https://"])", {}},
      {"blanks are written back encoded", R"(["zarn://auth/cb?x=a b#f g"])", {"zarn://auth/cb?x=a%20b#f%20g"}},
      {"nothing is decoded on the way", R"(["zarn://auth/cb?%63ode=1&x=%zz&y=%2B"])",
       {"zarn://auth/cb?%63ode=1&x=%zz&y=%2B"}},
      {"surrounding blanks are trimmed", R"(["  zarn://auth/cb?code=1 "])", {"zarn://auth/cb?code=1"}},
      {"the same callback twice starts two", R"(["zarn://a/b?code=1", "zarn://a/b?code=1"])",
       {"zarn://a/b?code=1", "zarn://a/b?code=1"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(accepted_callbacks(json::parse(row.payload)), row.started);
  }
}

// Wraps a payload as the middle one of three segments joined by dots. The outer two are fixed
// texts, since the profile is read from the middle segment alone. The encoding must come out
// without padding, because the table below shows that a padded segment is not accepted.
std::string id_token_with(const std::string& payload) {
  auto bytes = std::vector<std::uint8_t>(payload.begin(), payload.end());
  return "eyJhbGciOiJSUzI1NiJ9." + base64url_encode(bytes) + ".c2ln";
}

// Compares the profile as JSON text. nlohmann's objects keep their keys sorted, so the expected
// texts list email, name, picture and sub in that order, whatever the order in the token.
TEST(IdTokenClaims, ProfileTable) {
  struct Row {
    const char* why;
    std::string token;
    const char* profile;  // JSON text of the profile
  };
  // Whatever cannot be read leads to the same empty profile and not to an error: no dot, padding,
  // characters of the standard base64 alphabet, or a payload that is not JSON. In that profile sub
  // is an empty text while the other three are null. A claim of the wrong kind affects only
  // itself, so a sub of 7 also ends up as "".
  const Row rows[] = {
      {"all four claims", id_token_with(R"({"sub":"u1","email":"a@b.test","name":"Ada","picture":"https://p/x.png"})"),
       R"({"email":"a@b.test","name":"Ada","picture":"https://p/x.png","sub":"u1"})"},
      {"claims of other kinds count as absent", id_token_with(R"({"sub":7,"email":1,"name":null,"picture":[]})"),
       R"({"email":null,"name":null,"picture":null,"sub":""})"},
      {"no signature segment is fine", "h." + base64url_encode(std::vector<std::uint8_t>{'{', '}'}),
       R"({"email":null,"name":null,"picture":null,"sub":""})"},
      {"no dot: the empty profile", "justonesegment", R"({"email":null,"name":null,"picture":null,"sub":""})"},
      {"padded base64", "h.eyJzdWIiOiJ1MSJ9==.s", R"({"email":null,"name":null,"picture":null,"sub":""})"},
      {"standard alphabet", "h.eyJzdWIiOiJ1MSJ9+/.s", R"({"email":null,"name":null,"picture":null,"sub":""})"},
      {"not JSON", id_token_with("not json"), R"({"email":null,"name":null,"picture":null,"sub":""})"},
      {"sub only", "h.eyJzdWIiOiJ1MSJ9.s", R"({"email":null,"name":null,"picture":null,"sub":"u1"})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(profile_from(row.token).to_json().dump(), row.profile);
  }
  // With no id token at all the result equals that of an unreadable one, so callers need no
  // separate case.
  EXPECT_EQ(profile_from(std::nullopt).to_json().dump(), R"({"email":null,"name":null,"picture":null,"sub":""})");
}

// The table holds failures only; the one successful answer is checked after the loop.
TEST(TokenAnswer, ReadingTable) {
  struct Row {
    const char* why;
    long status;
    std::string body;
    const char* error;  // exact text, or a prefix ending in "…"; empty: success
    long error_status;
    // True for 408, 429 and the 5xx rows, where a later try may succeed. The other client errors
    // and the unusable 200 answers are final.
    bool transient;
  };
  // Outside 200 the text is the status, its phrase and the body, so an empty body leaves a
  // trailing blank after the colon. With status 200 the body is judged instead: a missing
  // access_token, or one that is no text, gives one fixed message, and a body that is not JSON
  // passes on the parser's own message. Such answers are still Rejected and keep 200 as their
  // status.
  const Row rows[] = {
      {"bad request", 400, R"({"error":"invalid_grant"})", R"(400 Bad Request: {"error":"invalid_grant"})", 400, false},
      {"unauthorized", 401, "", "401 Unauthorized: ", 401, false},
      {"too many requests", 429, "slow down", "429 Too Many Requests: slow down", 429, true},
      {"server error", 500, "oops", "500 Internal Server Error: oops", 500, true},
      {"unavailable", 503, "down", "503 Service Unavailable: down", 503, true},
      {"request time-out", 408, "", "408 Request Timeout: ", 408, true},
      {"a code without a phrase", 499, "x", "499 <unknown status code>: x", 499, false},
      {"invalid UTF-8 in the body is replaced", 400, "a\xff", "400 Bad Request: a\xEF\xBF\xBD", 400, false},
      {"no access token", 200, "{}", "no access_token in response", 200, false},
      {"a number in its place", 200, R"({"access_token":5})", "no access_token in response", 200, false},
      {"JSON but not an object", 200, R"(["access_token"])", "no access_token in response", 200, false},
      {"HTML", 200, "<html>",
       "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - invalid "
       "literal; last read: '<'",
       200, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = read_token_response(row.status, row.body);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().kind, TokenError::Kind::Rejected);
    EXPECT_EQ(answer.error().text, row.error);
    EXPECT_EQ(answer.error().status, row.error_status);
    EXPECT_EQ(answer.error().is_transient(), row.transient);
  }
  // Only access_token is required. An id_token of the wrong kind is treated as absent and does not
  // spoil the answer, and the unknown field "extra" is ignored.
  auto ok = read_token_response(200, R"({"access_token":"at","id_token":7,"refresh_token":"rt","extra":1})");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->access_token, "at");
  EXPECT_FALSE(ok->id_token.has_value()) << "a number is not an id token";
  EXPECT_EQ(ok->refresh_token, "rt");
}

// Runs one text through both encoders to show where they differ. The first keeps "~" and writes
// "*" as %2A and a blank as %20; the form encoder keeps "*" and writes "~" as %7E and a blank as
// "+". Using one in place of the other would change the bytes sent.
TEST(Encoders, EachKeepsItsOwnSet) {
  // The last two bytes are one UTF-8 character, and each encoder writes it byte by byte as %C3%A9.
  // The text also holds a bare "%", which must come out as %25.
  const std::string every = "aZ09-._~*+ /:%\xc3\xa9";
  EXPECT_EQ(percent_encode_unreserved(every), "aZ09-._~%2A%2B%20%2F%3A%25%C3%A9");
  // Names are encoded by the same rules as values, so "a b" becomes "a+b". A pair with an empty
  // value keeps its "=", whereas an empty list gives an empty text.
  EXPECT_EQ(form_urlencode({{"a b", every}, {"empty", ""}}), "a+b=aZ09-._%7E*%2B+%2F%3A%25%C3%A9&empty=");
  EXPECT_EQ(form_urlencode({}), "");
}

}  // namespace
}  // namespace zarn::auth
