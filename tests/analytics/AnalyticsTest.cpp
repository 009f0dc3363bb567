// Usage events as the collector receives them: a loopback HTTPS collector
// with a test authority stands in for the real one, and the install id lives
// in a scratch folder.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "analytics/Analytics.hpp"
#include "analytics/InstallId.hpp"
#include "support/CallHarness.hpp"
#include "support/LoopbackServer.hpp"
#include "support/ScratchDir.hpp"
#include "analytics/AnalyticsCommands.hpp"

namespace zarn {
namespace {

using analytics::Analytics;
using analytics::AnalyticsSettings;
using testing::LoopbackServer;
using testing::ScriptedReply;

// Usage events go out through the `track_event` command, or straight through the `Analytics`
// object, and the tests read back what a loopback TLS server recorded. The fixture ties the parts
// together: one scratch folder holds the install id, and the settings name the server, the
// authority file and that folder. The checks cover the exact request, the life of the id file,
// sixteen threads sharing one identity, and collectors that hang, are gone or are not configured,
// where the command still answers null.
std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_text(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Accepts only the lowercase text form with groups of 8-4-4-4-12 characters, which puts the dashes
// at 8, 13, 18 and 23 and the version digit at 14. The length is tested first so that index 14
// exists.
bool is_uuid_v4(const std::string& s) {
  if (s.size() != 36 || s[14] != '4') return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (s[i] == '-')) return false;
    if (!dash && !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    if (std::isupper(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

class AnalyticsTest : public ::testing::Test {
 protected:
  // The order of these members matters: the authority is built from the scratch path and the
  // collector from the authority, and destruction runs the other way, so the server ends before
  // what it depends on.
  testing::ScratchDir scratch;
  testing::TestAuthority authority{scratch.path(), "collector"};
  LoopbackServer collector{[](const testing::RecordedRequest&) {
                             ScriptedReply r;
                             r.status = 204, r.reason = "No Content";
                             return r;
                           },
                           &authority};

  // The server is a parameter so that a test can aim at another one while keeping the fixture's
  // authority and id folder. The time limit stays at its default unless the test sets it.
  AnalyticsSettings settings(const LoopbackServer& server) {
    AnalyticsSettings s;
    s.collector_host = server.host();
    s.measurement_id = "G-TEST012345";
    s.api_secret = "secretsecretsecret0000";
    s.ca_file = authority.ca_file();
    s.id_dir = scratch / "data";
    s.app_version = "1.1.1";
    return s;
  }
};

TEST_F(AnalyticsTest, BodyAtTheCollectorForEachKindOfParams) {
  struct Row {
    const char* why;
    const char* params;  // JSON text; nullptr: argument left out
    const char* params_out;
  } rows[] = {
      {"no params: the defaults alone", nullptr,
       R"({"app_version":"1.1.1","engagement_time_msec":100,"os":"linux","session_id":"SID"})"},
      {"null counts as absent", "null",
       R"({"app_version":"1.1.1","engagement_time_msec":100,"os":"linux","session_id":"SID"})"},
      {"a member is added", R"({"kind":"terminal"})",
       R"({"app_version":"1.1.1","engagement_time_msec":100,"kind":"terminal","os":"linux","session_id":"SID"})"},
      {"a default is replaced", R"({"os":"x"})",
       R"({"app_version":"1.1.1","engagement_time_msec":100,"os":"x","session_id":"SID"})"},
      {"a list is ignored", R"(["kind"])",
       R"({"app_version":"1.1.1","engagement_time_msec":100,"os":"linux","session_id":"SID"})"},
      {"a text is ignored", R"("kind")",
       R"({"app_version":"1.1.1","engagement_time_msec":100,"os":"linux","session_id":"SID"})"},
  };
  testing::CallHarness harness;
  // One record serves all the rows, so the install id and session id must stay the same from one
  // event to the next.
  auto record = std::make_shared<Analytics>(settings(collector));
  harness.app().state().manage(record);
  CommandTable table({analytics_commands()});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    json args = {{"name", "pane_open"}};
    if (row.params) args["params"] = json::parse(row.params);
    // Taken before the call so that the check below proves exactly one new request. It also shows
    // that the event has arrived by the time the command answers, which `back()` relies on.
    std::size_t before = collector.request_count();
    auto answer = harness.call(table, "track_event", args);
    ASSERT_TRUE(answer && answer->ok) << (answer ? answer->error() : "unknown command");
    EXPECT_EQ(answer->value, nullptr);
    ASSERT_EQ(collector.request_count(), before + 1);
    auto seen = collector.requests().back();
    std::string params_out = row.params_out;
    // The session id is known only at run time, so it takes the place of the SID marker. Every row
    // needs that marker: without it `find` gives npos and `replace` throws.
    params_out.replace(params_out.find("SID"), 3, record->session_id());
    // The raw text is compared, not parsed JSON, so member order counts too: an added `kind` must
    // stand between `engagement_time_msec` and `os`.
    EXPECT_EQ(seen.body, R"({"client_id":")" + record->install_id() +
                             R"(","events":[{"name":"pane_open","params":)" + params_out + "}]}");
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/mp/collect?measurement_id=G-TEST012345&api_secret=secretsecretsecret0000");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    // The request must carry no user-agent header at all; an empty one would fail here.
    EXPECT_EQ(seen.header("user-agent"), std::nullopt);
  }
  EXPECT_TRUE(is_uuid_v4(record->install_id()));
  EXPECT_EQ(read_text(scratch / "data/telemetry-id"), record->install_id()) << "kept without a line break";
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  // The session id is a time in whole seconds since the epoch. It may not lie in the future and
  // must be less than 60 seconds old: with now at 1000, the values 941 to 1000 pass.
  EXPECT_LE(std::stoll(record->session_id()), now.count());
  EXPECT_GT(std::stoll(record->session_id()), now.count() - 60);
}

TEST_F(AnalyticsTest, ArgumentsAreChecked) {
  testing::CallHarness harness;
  harness.app().state().manage(std::make_shared<Analytics>(settings(collector)));
  CommandTable table({analytics_commands()});
  auto missing = harness.call(table, "track_event", json::object());
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->ok);
  EXPECT_EQ(missing->error(), "invalid args `name` for command `track_event`: command track_event missing required key name");
  // The missing name is rejected before anything is sent.
  EXPECT_EQ(collector.request_count(), 0u);
}

TEST_F(AnalyticsTest, InstallIdFile) {
  struct Row {
    const char* why;
    const char* content;  // nullptr: no file
    bool kept;            // the file's id (trimmed) is used
  } rows[] = {
      {"an id followed by a line break is read without it", "5d3c0d7e-8a1f-4b7e-9c1a-2f4e6a8b0c1d\n", true},
      {"surrounding blanks are trimmed", "  5d3c0d7e-8a1f-4b7e-9c1a-2f4e6a8b0c1d \t", true},
      {"a file of blanks is replaced", "  \n ", false},
      {"an empty file is replaced", "", false},
      {"a missing file is made (its folder too)", nullptr, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    testing::ScratchDir dir;
    // Two levels deep, so the row without a file also proves that missing parent folders are
    // created.
    auto id_dir = dir / "nested/data";
    // Tests the pointer, not the text: the row with "" still writes an empty file, and only
    // nullptr leaves the folder absent.
    if (row.content) {
      std::filesystem::create_directories(id_dir);
      write_text(id_dir / "telemetry-id", row.content);
    }
    auto id = analytics::read_or_make_install_id(id_dir);
    if (row.kept) {
      EXPECT_EQ(id, "5d3c0d7e-8a1f-4b7e-9c1a-2f4e6a8b0c1d");
    } else {
      EXPECT_TRUE(is_uuid_v4(id)) << id;
      EXPECT_EQ(read_text(id_dir / "telemetry-id"), id);
      // A second read has to find the id just written; a fresh one would differ.
      EXPECT_EQ(analytics::read_or_make_install_id(id_dir), id) << "the next process reads the same id";
    }
  }
}

TEST_F(AnalyticsTest, UnwritableIdFolderStillGivesAnIdEachTime) {
  // A folder below a regular file cannot be made, even by root.
  write_text(scratch / "plain-file", "x");
  auto id_dir = scratch / "plain-file/data";
  auto first = analytics::read_or_make_install_id(id_dir);
  auto second = analytics::read_or_make_install_id(id_dir);
  EXPECT_TRUE(is_uuid_v4(first));
  EXPECT_TRUE(is_uuid_v4(second));
  EXPECT_NE(first, second) << "an id that could not be kept is not reused by the next process";
}

TEST_F(AnalyticsTest, ConcurrentFirstEventsShareOneIdentity) {
  Analytics record(settings(collector));
  std::vector<std::thread> threads;
  // All the threads use one record, and the scratch folder starts without an id file, so they
  // compete to be first. The record is captured by reference and must outlive them, which the
  // joins ensure.
  for (int i = 0; i < 16; ++i) threads.emplace_back([&] { record.track("app_launch", std::nullopt); });
  for (auto& t : threads) t.join();
  auto seen = collector.requests();
  ASSERT_EQ(seen.size(), 16u);
  std::set<std::string> client_ids, session_ids;
  for (const auto& request : seen) {
    auto body = json::parse(request.body);
    client_ids.insert(body["client_id"].get<std::string>());
    session_ids.insert(body["events"][0]["params"]["session_id"].get<std::string>());
  }
  EXPECT_EQ(client_ids.size(), 1u);
  EXPECT_EQ(session_ids.size(), 1u);
  EXPECT_EQ(read_text(scratch / "data/telemetry-id"), *client_ids.begin());
  std::size_t files = 0;
  // Counts every entry in the folder, so a temporary file left by a thread that lost the race
  // would raise the number above 1.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch / "data")) ++files;
  EXPECT_EQ(files, 1u) << "one id file, no leftover temporary files";
}

TEST_F(AnalyticsTest, HangingCollectorIsAbandonedAtTheTimeLimit) {
  // Shares the fixture's authority so that the TLS handshake succeeds; the request is received and
  // counted, and the stall comes only before the reply.
  LoopbackServer hanging([](const testing::RecordedRequest&) {
    ScriptedReply r;
    r.stall = ScriptedReply::Stall::BeforeHeaders;
    return r;
  }, &authority);
  auto s = settings(hanging);
  s.timeout_ms = 500;
  testing::CallHarness harness;
  harness.app().state().manage(std::make_shared<Analytics>(s));
  CommandTable table({analytics_commands()});
  auto started = std::chrono::steady_clock::now();
  auto answer = harness.call(table, "track_event", json{{"name", "app_launch"}});
  auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(answer && answer->ok);
  EXPECT_EQ(answer->value, nullptr);
  EXPECT_EQ(hanging.request_count(), 1u);
  // The bounds bracket the 500 ms limit: an answer before 450 ms did not wait for the collector,
  // and one after 4000 ms was not cut off by the limit.
  EXPECT_GE(elapsed, std::chrono::milliseconds(450));
  EXPECT_LT(elapsed, std::chrono::milliseconds(4000));
}

TEST_F(AnalyticsTest, UnreachableOrUnconfiguredCollectorsAnswerNull) {
  struct Row {
    const char* why;
    bool configured;
  } rows[] = {{"nothing listens on the port", true}, {"a build without collector settings", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    testing::ScratchDir dir;
    auto s = settings(collector);
    s.id_dir = dir / "data";
    std::uint16_t closed_port;
    {
      // Lives only for this block, just long enough to learn a port number. Once it is destroyed
      // nothing listens there, so the connection is refused.
      LoopbackServer gone([](const testing::RecordedRequest&) { return ScriptedReply{}; });
      closed_port = gone.port();
    }
    s.collector_host = row.configured ? "127.0.0.1:" + std::to_string(closed_port) : "";
    testing::CallHarness harness;
    harness.app().state().manage(std::make_shared<Analytics>(s));
    auto answer = harness.call(CommandTable({analytics_commands()}), "track_event", json{{"name", "x"}});
    ASSERT_TRUE(answer && answer->ok);
    EXPECT_EQ(answer->value, nullptr);
    // With a collector configured the id file exists although nothing could be delivered, so
    // making the id does not depend on a successful send.
    EXPECT_EQ(std::filesystem::exists(dir / "data/telemetry-id"), row.configured)
        << "a build that sends nothing touches no file";
  }
  EXPECT_EQ(collector.request_count(), 0u);
}

}  // namespace
}  // namespace zarn
