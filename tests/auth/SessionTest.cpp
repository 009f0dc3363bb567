// Session restore and the token request against a loopback HTTPS sign-in
// server, with the refresh token in the real kernel keyring: what is sent,
// what each kind of answer does to the stored token, and that no answer (a
// closed port, a stalled server, a certificate of an unknown authority) is
// ever taken as a refusal.
#include <keyutils.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "FakeSignInServer.hpp"
#include "auth/Session.hpp"
#include "auth/TokenRequest.hpp"
#include "support/ScratchDir.hpp"

namespace zarn::auth {
namespace {

using testing::FakeSignInServer;
using testing::ScriptedReply;

// The pid separates test processes running at the same time, and the counter separates tests
// within one process. This matters because a stored token is visible beyond the session keyring of
// the test that wrote it.
std::string unique_service() {
  static std::atomic<int> counter{0};
  return "zarn-test-session-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// A port on loopback that nothing listens on.
std::uint16_t closed_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0, so the kernel picks an unused port, and getsockname writes its number
  // back into addr.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // listen() was never called, so a connection to this port finds no server and fails without
  // waiting for the time limit.
  close(fd);
  return ntohs(addr.sin_port);
}

ScriptedReply reply(int status, const char* reason, std::string body) {
  ScriptedReply r;
  r.status = status;
  r.reason = reason;
  r.body = std::move(body);
  return r;
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null name asks for a new anonymous session keyring, so a test does not work in the one it
    // inherited. A failed assertion here makes gtest skip the test body.
    ASSERT_GE(keyctl_join_session_keyring(nullptr), 0);
    services.config = server.config();
    services.keyring = KeyringEntry{unique_service(), kKeyringAccount};
  }
  void TearDown() override { clear_refresh_token(services.keyring); }

  std::string stored() const { return read_refresh_token(services.keyring).value_or("<none>"); }

  // The order of these members matters. The authorities are built from the scratch path and the
  // server holds the address of its authority, so each must be built after what it uses and
  // destroyed before it.
  testing::ScratchDir scratch;
  testing::TestAuthority trusted{scratch.path(), "trusted"};
  testing::TestAuthority stranger{scratch.path(), "stranger"};
  FakeSignInServer server{trusted};
  AuthServices services;
};

TEST_F(Session, TheTokenRequestIsAnExactFormPost) {
  // The value covers the cases of form encoding: a space becomes '+', a real '+' becomes %2B, '/'
  // and '~' are escaped, '*' stays as it is, and é is sent as its two UTF-8 bytes, C3 and A9. The
  // request is refused because no refresh token was announced, but it is recorded all the same.
  auto answer = request_tokens(services.config, {{"grant_type", "refresh_token"},
                                                 {"client_id", testing::kTestClientId},
                                                 {"refresh_token", "a b+c/~*é"}});
  ASSERT_FALSE(answer.has_value()) << "the fake server issued no such token";
  ASSERT_EQ(server.request_count(), 1u);
  auto request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/oauth/token");
  EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.header("user-agent"), "Zarn/1.0.0");
  EXPECT_EQ(request.body, std::string("grant_type=refresh_token&client_id=") + testing::kTestClientId +
                              "&refresh_token=a+b%2Bc%2F%7E*%C3%A9");
}

TEST_F(Session, RestoreTable) {
  enum class Server { Fake, Scripted, ClosedPort, UnknownAuthority, Stalled, NotConfigured };
  enum class After { Kept, Gone, Rotated };
  struct Row {
    const char* why;
    bool stored;
    Server server;
    ScriptedReply scripted;
    const char* result;  // JSON text of the result, or the error text; "…" at the end: a prefix
    bool ok;
    std::size_t requests;
    After after;
  };
  // The rows fall into two groups. 400, 401 and a 200 without a usable access_token count as a
  // refusal: the result is JSON null, a success, and the token is deleted. 408, 429, 500, 503 and
  // failed or stalled connections say nothing about the token: the result is an error starting
  // with "offline:" and the token stays. The scripted column is used only with Server::Scripted.
  const Row rows[] = {
      {"no stored token: nothing is sent", false, Server::Fake, {}, "null", true, 0, After::Gone},
      {"the server takes the token: a new session and a rotated token", true, Server::Fake, {},
       R"({"accessToken":"at-1","authenticated":true,"profile":{"email":"ada@example.test","name":"Ada","picture":null,"sub":"u-1"}})",
       true, 1, After::Rotated},
      {"400 with a JSON error: signed out, the entry deleted", true, Server::Scripted,
       reply(400, "Bad Request", R"({"error":"invalid_grant"})"), "null", true, 1, After::Gone},
      {"401: deleted as well", true, Server::Scripted, reply(401, "Unauthorized", ""), "null", true, 1, After::Gone},
      {"200 without access_token: deleted", true, Server::Scripted, reply(200, "OK", "{}"), "null", true, 1,
       After::Gone},
      {"200 with a number for the token: deleted", true, Server::Scripted, reply(200, "OK", R"({"access_token":5})"),
       "null", true, 1, After::Gone},
      {"200 with HTML: deleted", true, Server::Scripted, reply(200, "OK", "<html>"), "null", true, 1, After::Gone},
      {"503: offline, the token kept", true, Server::Scripted, reply(503, "Service Unavailable", "down"),
       "offline:503 Service Unavailable: down", false, 1, After::Kept},
      {"500: offline, kept", true, Server::Scripted, reply(500, "Internal Server Error", ""),
       "offline:500 Internal Server Error: ", false, 1, After::Kept},
      {"429: offline, kept", true, Server::Scripted, reply(429, "Too Many Requests", "later"),
       "offline:429 Too Many Requests: later", false, 1, After::Kept},
      {"408: offline, kept", true, Server::Scripted, reply(408, "Request Timeout", ""),
       "offline:408 Request Timeout: ", false, 1, After::Kept},
      {"a closed port: offline, kept", true, Server::ClosedPort, {}, "offline:…", false, 0, After::Kept},
      {"a certificate of an unknown authority: offline, kept", true, Server::UnknownAuthority, {}, "offline:…", false,
       0, After::Kept},
      {"a server that stalls: offline at the time limit, kept", true, Server::Stalled, {}, "offline:…", false, 1,
       After::Kept},
      {"a build without a sign-in server: nothing read or sent", true, Server::NotConfigured, {}, "null", true, 0,
       After::Kept},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // New servers for each row start their counts at zero, so the request numbers and the names
    // at-1 and rt-1 do not depend on earlier rows.
    testing::FakeSignInServer fresh{trusted};
    testing::FakeSignInServer foreign{stranger};
    // A copy, so that a changed host or time limit ends with the row. The keyring entry has the
    // same name in all rows, which is why it is cleared before each one.
    AuthServices s = services;
    s.config = fresh.config();
    clear_refresh_token(s.keyring);
    if (row.stored) {
      ASSERT_TRUE(store_refresh_token(s.keyring, "rt-0"));
      // Client and server must agree on rt-0, or the row with the server's own answer would end in
      // a refusal. Scripted rows do not look at it.
      fresh.set_issued_refresh_token("rt-0");
    }
    ScriptedReply stall;
    stall.stall = ScriptedReply::Stall::BeforeHeaders;
    switch (row.server) {
      case Server::Fake: break;
      case Server::Scripted: fresh.script(row.scripted); break;
      case Server::ClosedPort: s.config.host = "127.0.0.1:" + std::to_string(closed_port()); break;
      // Only the host changes. ca_file still names the trusted authority, so the certificate
      // signed by the other one fails the check during the handshake.
      case Server::UnknownAuthority: s.config.host = foreign.server().host(); break;
      case Server::Stalled:
        fresh.script(stall);
        // Shortens the default of 10000 ms, so the upper bound on the elapsed time below can tell
        // whether this limit was obeyed.
        s.config.total_timeout_ms = 1000;
        break;
      case Server::NotConfigured: s.config.host.clear(); break;
    }
    auto started = std::chrono::steady_clock::now();
    auto result = restore_session(s);
    auto took = std::chrono::steady_clock::now() - started;

    ASSERT_EQ(result.has_value(), row.ok) << (result ? result->dump() : result.error());
    std::string text = result ? result->dump() : result.error();
    std::string expected = row.result;
    if (expected.ends_with("…")) {
      // size() counts bytes and "…" takes three in UTF-8, so "offline:…" is 11 bytes long and 11 -
      // 3 = 8 leaves "offline:".
      EXPECT_TRUE(text.starts_with(expected.substr(0, expected.size() - std::string("…").size()))) << text;
      EXPECT_GT(text.size(), std::string("offline:").size()) << "the client's own text follows";
    } else {
      // Compares dumped text, so the order of keys counts too. The picture is null in the
      // successful row because the fake id_token has no such claim.
      EXPECT_EQ(text, expected);
    }
    EXPECT_EQ(fresh.request_count(), row.requests);
    EXPECT_EQ(foreign.request_count(), 0u) << "TLS refused before any request";
    std::string after = read_refresh_token(s.keyring).value_or("<none>");
    switch (row.after) {
      case After::Kept: EXPECT_EQ(after, "rt-0"); break;
      case After::Gone: EXPECT_EQ(after, "<none>"); break;
      case After::Rotated: EXPECT_EQ(after, "rt-1"); break;
    }
    if (row.server == Server::Stalled) {
      // Eight seconds lie between the 1 second set for this row and the default of 10, which
      // leaves a slow machine room but still catches an ignored limit.
      EXPECT_LT(took, std::chrono::seconds(8)) << "the limit, not the server, ends it";
    }
  }
}

TEST_F(Session, ARefusedTokenIsNotSentAgain) {
  ASSERT_TRUE(store_refresh_token(services.keyring, "rt-revoked"));
  // The server expects another token than the stored one, so its own check answers 400 and no
  // script is needed.
  server.set_issued_refresh_token("rt-other");
  // On failure value_or gives a JSON string, which never equals null, so an offline error cannot
  // pass for being signed out.
  EXPECT_EQ(restore_session(services).value_or("<error>"), json(nullptr));
  EXPECT_EQ(restore_session(services).value_or("<error>"), json(nullptr));
  EXPECT_EQ(server.request_count(), 1u) << "the second restore found no token";
}

TEST_F(Session, AnAnswerWithoutANewRefreshTokenKeepsTheOldOne) {
  ASSERT_TRUE(store_refresh_token(services.keyring, "rt-long-lived"));
  // The reply also lacks an id_token, so the profile comes back with null fields and an empty sub
  // instead of failing the restore.
  server.script(reply(200, "OK", R"({"access_token":"at-x"})"));
  auto result = restore_session(services);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->dump(),
            R"({"accessToken":"at-x","authenticated":true,"profile":{"email":null,"name":null,"picture":null,"sub":""}})");
  // A server may leave out refresh_token when the old one stays valid. Deleting or overwriting the
  // entry here would sign the user out at the next restore.
  EXPECT_EQ(stored(), "rt-long-lived");
}

}  // namespace
}  // namespace zarn::auth
