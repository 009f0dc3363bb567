// The shared HTTP client against real loopback servers: plain HTTP and HTTPS
// with a certificate authority made by the test, redirects, refused schemes,
// time limits and the body cap, plus the status texts that callers show.
#include <gtest/gtest.h>

#include <chrono>

#include "base/http/HttpClient.hpp"
#include "support/LoopbackServer.hpp"
#include "support/ScratchDir.hpp"

namespace zarn::http {
namespace {

using testing::LoopbackServer;
using testing::RecordedRequest;
using testing::ScriptedReply;

// `route` serves both the plain and the TLS server, so a row can ask either for the same targets.
// The authorities live in `scratch`, and `secure` keeps a pointer to `trusted`, so the declaration
// order must stay.
class HttpClientTest : public ::testing::Test {
 protected:
  testing::ScratchDir scratch;
  testing::TestAuthority trusted{scratch.path(), "trusted"};
  // No server here uses a certificate from this authority. A client that trusts only this one must
  // therefore refuse `secure`.
  testing::TestAuthority stranger{scratch.path(), "stranger"};

  // A target without a branch gets the default reply, which is how "/collect" is answered in the
  // POST test.
  static ScriptedReply route(const RecordedRequest& r) {
    ScriptedReply reply;
    if (r.target == "/hello") reply.body = "hello";
    else if (r.target == "/moved") {
      reply.status = 302, reply.reason = "Found";
      // A relative location leads back to the same server, so following it costs a second request
      // there.
      reply.headers = {{"Location", "/hello"}};
    } else if (r.target == "/to-file") {
      reply.status = 302, reply.reason = "Found";
      // The first request is a proper HTTP one, so this is refused only when the redirect is
      // followed: the server has seen one request by then.
      reply.headers = {{"Location", "file:///etc/passwd"}};
    } else if (r.target == "/big") reply.body = std::string(5000, 'x');
    else if (r.target == "/big-chunked") reply.body = std::string(5000, 'x'), reply.chunked = true;
    else if (r.target == "/hang") reply.stall = ScriptedReply::Stall::BeforeHeaders;
    else if (r.target == "/stall-body") {
      // The reply is for 1000 bytes but stops after 10. The headers have arrived by then, so the
      // time limit must be reported as a failure in the body.
      reply.body = std::string(1000, 'y');
      reply.stall = ScriptedReply::Stall::MidBody;
      reply.bytes_before_stall = 10;
    } else if (r.target == "/gone") reply.status = 404, reply.reason = "Not Found";
    return reply;
  }

  LoopbackServer plain{route};
  LoopbackServer secure{route, &trusted};
};

struct Case {
  const char* why;
  bool tls;
  const char* path;        // on the loopback server; a full URL when it has "://"
  bool trust_stranger;     // the client trusts the other authority only
  bool follow;
  // 0 sets no cap: rows with 0 still receive the five bytes of "hello". The cap itself is allowed,
  // so 5000 bytes pass a cap of 5000 and fail one of 4096.
  std::uint64_t max_body;
  // 0 sets no limit for the row and also skips the check of the elapsed time.
  long total_ms;
  bool ok;
  long status;             // when ok
  // Null leaves the body unchecked, as for the 5000 bytes that just fit the cap.
  const char* body;        // when ok
  Failure::Kind kind;      // when not ok
  // Tells where the reading stopped. With a declared length of 5000 and a cap of 4096 the header
  // is enough, so it is false; a chunked body shows its size only while it arrives, so it is true.
  bool in_body;            // when not ok
  // A refused certificate ends the connection before a request is sent, and a refused scheme never
  // connects, so both expect 0.
  std::size_t requests;    // requests the server saw
};

const Case kCases[] = {
    {"plain GET", false, "/hello", false, false, 0, 0, true, 200, "hello", {}, false, 1},
    {"https with the trusted authority", true, "/hello", false, false, 0, 0, true, 200, "hello", {}, false, 1},
    {"https from an unknown authority is refused", true, "/hello", true, false, 0, 0, false, 0, "",
     Failure::Kind::Transport, false, 0},
    {"an error status is an answer, not a failure", false, "/gone", false, false, 0, 0, true, 404, "", {}, false, 1},
    {"redirect not followed unless asked", false, "/moved", false, false, 0, 0, true, 302, "", {}, false, 1},
    {"redirect followed", false, "/moved", false, true, 0, 0, true, 200, "hello", {}, false, 2},
    {"redirect to file:// is refused", false, "/to-file", false, true, 0, 0, false, 0, "", Failure::Kind::Refused,
     false, 1},
    {"file:// never reaches the network", false, "file:///etc/passwd", false, true, 0, 0, false, 0, "",
     Failure::Kind::Refused, false, 0},
    {"ftp:// is refused", false, "ftp://127.0.0.1/x", false, false, 0, 0, false, 0, "", Failure::Kind::Refused,
     false, 0},
    {"declared length over the cap, refused at the header", false, "/big", false, false, 4096, 0, false, 0, "",
     Failure::Kind::TooLarge, false, 1},
    {"chunked body over the cap", false, "/big-chunked", false, false, 4096, 0, false, 0, "",
     Failure::Kind::TooLarge, true, 1},
    {"body within the cap", false, "/big", false, false, 5000, 0, true, 200, nullptr, {}, false, 1},
    {"a server that never answers hits the total limit", false, "/hang", false, false, 0, 300, false, 0, "",
     Failure::Kind::TimedOut, false, 1},
    {"a stalled body hits the total limit while reading the body", true, "/stall-body", false, false, 0, 300,
     false, 0, "", Failure::Kind::TimedOut, true, 1},
};

TEST_F(HttpClientTest, RequestsAgainstLoopbackServers) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    LoopbackServer& server = c.tls ? secure : plain;
    // The servers live through all the rows and their counts keep growing, so each row compares
    // only the difference.
    std::size_t before = server.request_count();
    ClientOptions options;
    options.follow_redirects = c.follow;
    options.max_body_bytes = c.max_body;
    options.total_timeout_ms = c.total_ms;
    options.ca_file = c.trust_stranger ? stranger.ca_file() : trusted.ca_file();
    auto client = Client::build(options);
    ASSERT_TRUE(client);
    std::string path = c.path;
    // Rows with a scheme of their own must reach the client unchanged; the others get the address
    // of the server chosen above.
    std::string url = path.find("://") != std::string::npos ? path : server.url(path);
    auto started = std::chrono::steady_clock::now();
    auto result = client->get(url);
    auto elapsed = std::chrono::steady_clock::now() - started;
    if (c.ok) {
      ASSERT_TRUE(result) << result.error().text;
      EXPECT_EQ(result->status, c.status);
      if (c.body) {
        EXPECT_EQ(result->body, c.body);
      }
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().kind, c.kind) << result.error().text;
      EXPECT_EQ(result.error().in_body, c.in_body) << result.error().text;
      EXPECT_FALSE(result.error().text.empty());
      // A body is read only after the headers, so a failure there must still carry the status that
      // came with them.
      if (c.in_body) {
        EXPECT_EQ(result.error().status, 200);
      }
    }
    // A time limit answers near its length, not at some later default.
    if (c.total_ms) {
      // The 3000 ms are room for a slow machine: a limit of 300 ms must answer within 3300 ms.
      EXPECT_LT(elapsed, std::chrono::milliseconds(c.total_ms + 3000));
    }
    EXPECT_EQ(server.request_count() - before, c.requests);
  }
}

TEST_F(HttpClientTest, RefusedSchemesNameTheScheme) {
  auto client = Client::build({});
  ASSERT_TRUE(client);
  auto result = client->get("file:///etc/passwd");
  ASSERT_FALSE(result);
  // The exact text is pinned, with the scheme named without its "://".
  EXPECT_EQ(result.error().text, "unsupported URL scheme: file (only http and https are allowed)");
}

TEST_F(HttpClientTest, UserAgentOnlyWhenApplied) {
  ClientOptions with_agent;
  apply_app_user_agent(with_agent);
  // The two requests go out one after the other to the same server, so `seen[0]` is the client
  // with the agent and `seen[1]` the one without.
  ASSERT_TRUE(Client::build(with_agent)->get(plain.url("/hello")));
  ASSERT_TRUE(Client::build(ClientOptions{})->get(plain.url("/hello")));
  auto seen = plain.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("user-agent"), "Zarn/1.0.0");
  EXPECT_EQ(seen[1].header("user-agent"), std::nullopt) << "a client without one sends none at all";
}

TEST_F(HttpClientTest, PostSendsTheBodyAndContentType) {
  ClientOptions options;
  options.ca_file = trusted.ca_file();
  // The query must arrive in the request target as written, with its '?' and '&' neither encoded
  // nor dropped.
  auto result = Client::build(options)->post(secure.url("/collect?a=1&b=2"), "application/json", "{\"x\":1}");
  ASSERT_TRUE(result) << result.error().text;
  auto seen = secure.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/collect?a=1&b=2");
  EXPECT_EQ(seen[0].header("content-type"), "application/json");
  EXPECT_EQ(seen[0].body, "{\"x\":1}");
}

TEST(HttpStatusText, CanonicalPhrases) {
  // The last row has no standard phrase and must give the placeholder instead of an empty text.
  struct Row {
    long status;
    const char* text;
  } rows[] = {{200, "200 OK"},
              {404, "404 Not Found"},
              {429, "429 Too Many Requests"},
              {500, "500 Internal Server Error"},
              {503, "503 Service Unavailable"},
              {499, "499 <unknown status code>"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    EXPECT_EQ(status_text(row.status), row.text);
  }
  // The wording follows the class of the status: 404 is a client error, and 502 below is a server
  // error.
  EXPECT_EQ(status_error_text(404, "http://h/x.zip"), "HTTP status client error (404 Not Found) for url (http://h/x.zip)");
  EXPECT_EQ(status_error_text(502, "http://h/x.zip"),
            "HTTP status server error (502 Bad Gateway) for url (http://h/x.zip)");
}

}  // namespace
}  // namespace zarn::http
