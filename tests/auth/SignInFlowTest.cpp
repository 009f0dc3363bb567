// The sign-in as the page drives it, headless: `auth_login` through the real
// dispatcher (the browser replaced by a recorder of the URL it would open),
// the callback delivered as a "deep-link://new-url" event, the code exchanged
// at a loopback HTTPS sign-in server that checks the PKCE verifier, the
// refresh token in the real keyring, and "auth:changed" as the page gets it.
#include <keyutils.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "FakeSignInServer.hpp"
#include "auth/AuthServices.hpp"
#include "auth/AuthState.hpp"
#include "auth/DeepLinkListener.hpp"
#include "support/CallHarness.hpp"
#include "support/CapturedLog.hpp"
#include "support/ScratchDir.hpp"
#include "auth/AuthCommands.hpp"

namespace zarn {
}

namespace zarn::auth {
namespace {

using testing::FakeSignInServer;
using testing::ScriptedReply;

// The process id and a running counter make a new keyring service name at each call, so neither a
// later test nor another run at the same time finds this test's token. In process 812 the first
// two names end in "-812-0" and "-812-1".
std::string unique_service() {
  static std::atomic<int> counter{0};
  return "zarn-test-signin-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// The raw value of `key` in a URL's query.
std::string query_value(const std::string& url, const std::string& key) {
  // The leading '&' keeps "state" from matching inside a longer name. It also means that the first
  // parameter, the one after '?', is not found; a missing key gives an empty string.
  auto at = url.find("&" + key + "=");
  if (at == std::string::npos) return "";
  // The 2 skips the '&' and the '=': for the key "state" in "…&state=ab&x=1" the value starts 7
  // characters after the match.
  auto start = at + key.size() + 2;
  // For the last parameter `find` gives npos, and the length is then longer than the rest, which
  // `substr` cuts at the end of the URL. Nothing is percent-decoded.
  return url.substr(start, url.find('&', start) - start);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that itself contains `from` is
  // not replaced again. `from` must not be empty, since an empty text is found at each position
  // and the loop would not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Each test gets its own app, sign-in server and keyring entry. A test calls login() to start an
// attempt, deliver() to send the callback and wait for the answer, and then compares `events`, the
// server's requests and stored().
class SignInFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null name joins a new anonymous session keyring, which keeps the test's keys apart from
    // the session keyring of whoever runs it.
    ASSERT_GE(keyctl_join_session_keyring(nullptr), 0);
    log::install(captured);
    services->config = server.config();
    services->keyring = KeyringEntry{unique_service(), kKeyringAccount};
    services->random = system_random();
    // The URL is kept under the lock that login() also takes, as the command may run on another
    // thread. The empty result reports success, so the command goes on as if a browser had opened.
    services->open_url = [this](const std::string& url) -> std::expected<void, std::string> {
      std::lock_guard lock(mutex);
      opened.push_back(url);
      return {};
    };
    // The app and the fixture share these two objects through their pointers. That is how a test
    // can change `services->config` or `services->keyring` later and have the next command work
    // with the change.
    harness.app().state().manage(state);
    harness.app().state().manage(services);
    // As the setup hook subscribes it.
    auto& app = harness.app();
    app.events().listen("deep-link://new-url", [&app](const json& urls) { handle_deep_links(app, urls); });
    harness.app().events().listen("auth:changed", [this](const json& payload) { events.push_back(payload); });
  }
  void TearDown() override {
    // The entry is read at this moment, so a test that put in another keyring entry gets that one
    // cleared.
    clear_refresh_token(services->keyring);
    // Whatever happened, no secret reached the log.
    for (const auto& secret : secrets_seen)
      EXPECT_FALSE(captured->mentions(secret)) << "the log holds a secret";
    log::install(nullptr);
  }

  testing::Answer call(const std::string& name) { return *harness.call(table, name, json::object(), 20000); }

  // Starts a sign-in; answers the state of the URL it opened, and tells the
  // server the challenge.
  std::string login() {
    auto answer = call("auth_login");
    EXPECT_TRUE(answer.ok) << answer.error();
    std::lock_guard lock(mutex);
    EXPECT_FALSE(opened.empty());
    // EXPECT_FALSE records the failure but does not leave the function, so this return keeps
    // `back()` from being called on an empty vector.
    if (opened.empty()) return "";
    auto url = opened.back();
    // The server must know the challenge before the callback is delivered, because the exchange
    // that follows sends the verifier it is compared with.
    server.expect_challenge(query_value(url, "code_challenge"));
    auto state = query_value(url, "state");
    secrets_seen.push_back(state);
    return state;
  }

  // Delivers links as the deep-link plugin does and waits for `count` events in all.
  void deliver(const json& urls, std::size_t count) {
    // `count` is the size `events` must reach, not the number of new events. After a sign-out that
    // has already emitted one, a single link is awaited with 2.
    harness.app().events().emit("deep-link://new-url", urls);
    harness.main().run_until([&] { return events.size() >= count; }, 20000);
    ASSERT_GE(events.size(), count) << "no auth:changed event";
  }

  // A missing token becomes a text unlike the issued ones, so tests can compare with a plain
  // string in both cases.
  std::string stored() const { return read_refresh_token(services->keyring).value_or("<none>"); }

  // The order matters: `trusted` is built in the folder of `scratch`, and `server` takes its
  // certificate from `trusted`, so each must be declared after the one it uses.
  testing::ScratchDir scratch;
  testing::TestAuthority trusted{scratch.path(), "trusted"};
  FakeSignInServer server{trusted};
  std::shared_ptr<testing::CapturedLog> captured = std::make_shared<testing::CapturedLog>();
  std::shared_ptr<AuthState> state = std::make_shared<AuthState>();
  std::shared_ptr<AuthServices> services = std::make_shared<AuthServices>();
  CommandTable table{{auth_commands()}};
  std::mutex mutex;
  std::vector<std::string> opened;
  std::vector<json> events;
  // Starts with the values known beforehand. login() adds the state and the first test adds the
  // verifier, and TearDown looks for each of them in the log.
  std::vector<std::string> secrets_seen{testing::kIssuedCode, "at-1", "rt-1", "rt-2"};
  testing::CallHarness harness;  // last: its threads stop first
};

// Compared as text inside a dumped event, so its keys must stay in alphabetical order and its
// spacing must match exactly.
const char* kAdaProfile = R"({"email":"ada@example.test","name":"Ada","picture":null,"sub":"u-1"})";

TEST_F(SignInFlow, SignInThenRestoreThenSignOut) {
  auto s = login();
  deliver(json::array({"zarn://auth/callback?code=" + std::string(testing::kIssuedCode) + "&state=" + s}), 1);
  EXPECT_EQ(events[0].dump(), std::string(R"({"accessToken":"at-1","authenticated":true,"profile":)") + kAdaProfile + "}");
  ASSERT_EQ(server.request_count(), 1u);
  auto body = server.requests()[0].body;
  // The verifier is random, so it is taken from the request and put back into the expected body.
  // The comparison then pins the names, the order and the encoding of the fields, such as
  // "%3A%2F%2F" for "://".
  auto verifier = FakeSignInServer::form_fields(body)["code_verifier"];
  secrets_seen.push_back(verifier);
  EXPECT_EQ(body, std::string("grant_type=authorization_code&client_id=") + testing::kTestClientId +
                      "&code_verifier=" + verifier + "&code=" + testing::kIssuedCode +
                      "&redirect_uri=zarn%3A%2F%2Fauth%2Fcallback");
  // 43 is the shortest verifier PKCE allows, and what 32 random bytes give in base64url without
  // padding: 256 bits at 6 bits a character, rounded up.
  EXPECT_EQ(verifier.size(), 43u);
  EXPECT_EQ(stored(), "rt-1");
  EXPECT_FALSE(state->has_pending());

  // The restore spends the stored "rt-1" and gets "at-2" together with a new refresh token, which
  // must replace the old one for the next start.
  auto restored = call("auth_restore");
  ASSERT_TRUE(restored.ok) << restored.error();
  EXPECT_EQ(restored.value.dump(), std::string(R"({"accessToken":"at-2","authenticated":true,"profile":)") + kAdaProfile + "}");
  EXPECT_EQ(stored(), "rt-2") << "the rotated token is kept";
  EXPECT_EQ(events.size(), 1u) << "restore emits nothing";

  auto out = call("auth_logout");
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.value, json(nullptr));
  // The command's answer and the event are separate: the answer can be there before the page's
  // event has been handled, so the main loop runs until the second event is in.
  harness.main().run_until([&] { return events.size() >= 2; }, 5000);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].dump(), R"({"authenticated":false})");
  EXPECT_EQ(stored(), "<none>");
  auto after = call("auth_restore");
  EXPECT_TRUE(after.ok);
  EXPECT_EQ(after.value, json(nullptr));
  // The two requests are the code exchange and the first restore. Neither the sign-out nor the
  // restore after it, which finds no token, contacts the server.
  EXPECT_EQ(server.request_count(), 2u) << "nothing left to send";
}

TEST_F(SignInFlow, TheSameCallbackTwiceExchangesOnce) {
  auto url = "zarn://auth/callback?code=" + std::string(testing::kIssuedCode) + "&state=" + login();
  // Both links travel in one event, so the second is handled while the exchange for the first may
  // still be running. Each link gets its own answer, hence two events.
  deliver(json::array({url, url}), 2);
  std::vector<std::string> outcomes;
  for (const auto& e : events) outcomes.push_back(e.value("error", e.contains("accessToken") ? "signed in" : "?"));
  // The refused link needs no network and may answer first, so the outcomes are sorted before the
  // comparison; the capital "N" sorts before "signed in".
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<std::string>{"No login was in progress.", "signed in"}));
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(SignInFlow, SignOutWhilePendingMakesTheCallbackFindNothing) {
  auto url = "zarn://auth/callback?code=" + std::string(testing::kIssuedCode) + "&state=" + login();
  ASSERT_TRUE(call("auth_logout").ok);
  // The sign-out has emitted one event and the late callback adds the other, which makes 2.
  deliver(json::array({url}), 2);
  EXPECT_EQ(events[0].dump(), R"({"authenticated":false})");
  EXPECT_EQ(events[1].dump(), R"({"authenticated":false,"error":"No login was in progress."})");
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(SignInFlow, ACallbackWithNoSignInPending) {
  // Neither the host nor the path of the link is the usual one, yet it is answered like any
  // callback: what decides here is that no attempt is pending.
  deliver(json::array({"zarn://anything/at/all?code=x&state=y"}), 1);
  EXPECT_EQ(events[0].dump(), R"({"authenticated":false,"error":"No login was in progress."})");
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(SignInFlow, CompletionTable) {
  ScriptedReply garbage_id;
  garbage_id.body = R"({"access_token":"at-g","id_token":"not-a-jwt"})";
  struct Row {
    const char* why;
    const char* query;  // after "zarn://auth/callback"; {state} and {code} are filled in
    // When set, the server sends this reply to the exchange; when empty, it judges the code and
    // verifier itself, which is how "forged" gets its invalid_grant.
    std::optional<ScriptedReply> scripted;
    bool closed_port;
    const char* event;  // exact JSON; "…" at the end: the error starts with it
    std::size_t requests;
  };
  const Row rows[] = {
      {"a state differing only in letter case", "?code={code}&state={STATE}", {}, false,
       R"({"authenticated":false,"error":"Sign-in state mismatch — aborted for safety."})", 0},
      {"an error without the state is not believed", "?error=access_denied&error_description=Click+here", {}, false,
       R"({"authenticated":false,"error":"Sign-in state mismatch — aborted for safety."})", 0},
      {"no query at all carries no state", "", {}, false,
       R"({"authenticated":false,"error":"Sign-in state mismatch — aborted for safety."})", 0},
      {"an error with the right state, its description last", "?error=access_denied&error_description=Not+today&state={state}",
       {}, false, R"({"authenticated":false,"error":"Sign-in failed: Not today"})", 0},
      {"the right state and no code", "?state={state}", {}, false,
       R"({"authenticated":false,"error":"Sign-in returned no authorization code."})", 0},
      {"a code the server never issued", "?code=forged&state={state}", {}, false,
       R"({"authenticated":false,"error":"Sign-in failed: 400 Bad Request: {\"error\":\"invalid_grant\"}"})", 1},
      {"the server cannot be reached", "?code={code}&state={state}", {}, true,
       R"({"authenticated":false,"error":"Sign-in failed: Network error: …)", 0},
      {"a fragment after the state", "?code={code}&state={state}#_=_", {}, false,
       R"({"accessToken":"at-1","authenticated":true,"profile":{"email":"ada@example.test","name":"Ada","picture":null,"sub":"u-1"}})",
       1},
      {"an id token that cannot be read: signed in all the same", "?code={code}&state={state}", garbage_id, false,
       R"({"accessToken":"at-g","authenticated":true,"profile":{"email":null,"name":null,"picture":null,"sub":""}})", 1},
  };
  auto good_host = services->config.host;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Without this, deliver() would be satisfied at once by the event of the row before.
    events.clear();
    // A new server starts its request count at zero for the row. It must use the same authority as
    // the fixture's server, because only the host in the configuration is changed.
    FakeSignInServer fresh{trusted};
    services->config.host = row.closed_port ? "127.0.0.1:1" : fresh.server().host();
    auto s = login();
    // login() gave the challenge to the fixture's server, but this row's exchange goes to `fresh`,
    // which needs it as well.
    fresh.expect_challenge(query_value(opened.back(), "code_challenge"));
    fresh.script(row.scripted);
    std::string upper = s;
    // Swaps the case of each letter, so "aB3" becomes "Ab3": the same state to a comparison that
    // ignores case, a different one to an exact comparison.
    for (auto& c : upper) c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
    std::string query = replace_all(replace_all(replace_all(row.query, "{state}", s), "{STATE}", upper), "{code}",
                                    testing::kIssuedCode);
    deliver(json::array({"zarn://auth/callback" + query}), 1);
    std::string event = events[0].dump();
    std::string expected = row.event;
    // The "…" takes three bytes in UTF-8, which are cut off before the comparison. What follows
    // the prefix is the network library's own text and is not pinned.
    if (expected.ends_with("…")) EXPECT_TRUE(event.starts_with(expected.substr(0, expected.size() - 3))) << event;
    else EXPECT_EQ(event, expected);
    EXPECT_EQ(fresh.request_count(), row.requests);
    EXPECT_FALSE(state->has_pending()) << "every callback consumes the attempt";
  }
  services->config.host = good_host;
}

TEST_F(SignInFlow, AKeyringThatRefusesTheTokenOnlyWarns) {
  // The keyring does not take a service name of 5000 characters, so storing the token fails while
  // the exchange itself goes through.
  services->keyring = KeyringEntry{std::string(5000, 'k'), "a"};
  auto s = login();
  deliver(json::array({"zarn://auth/callback?code=" + std::string(testing::kIssuedCode) + "&state=" + s}), 1);
  EXPECT_TRUE(events[0].value("authenticated", false)) << events[0].dump();
  bool warned = false;
  for (const auto& line : captured->lines())
    if (line.level == log::Level::Warn && line.target == "zarnholt::auth" &&
        line.message.starts_with("keyring store failed: "))
      warned = true;
  EXPECT_TRUE(warned);
}

TEST_F(SignInFlow, ABuildWithoutASignInServerRefusesAtOnce) {
  // Checked before the host is cleared, so that the `false` below is known to come from the empty
  // host alone.
  EXPECT_EQ(call("auth_configured").value, json(true));
  services->config.host.clear();
  EXPECT_EQ(call("auth_configured").value, json(false)) << "the card says so before anyone presses Sign in";
  // The refusal has to come before the browser is opened and before an attempt is recorded, as the
  // checks after it show.
  auto answer = call("auth_login");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(), "sign-in is not configured in this build");
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(state->has_pending());
  auto restored = call("auth_restore");
  EXPECT_TRUE(restored.ok);
  EXPECT_EQ(restored.value, json(nullptr));
  EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
}  // namespace zarn::auth
