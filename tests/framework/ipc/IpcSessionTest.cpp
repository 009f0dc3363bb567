// The main view's IPC endpoint as the page meets it: only this launch's key
// gets in (refusals logged once), a page's calls run in its own order, a page
// that goes away takes its channels, listeners and waiting calls with it, and
// events reach only a page that listens for them.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

#include "framework/core/Log.hpp"
#include "framework/ipc/IpcSession.hpp"
#include "framework/dispatch/Dispatch.hpp"

namespace zarn::framework {
namespace {

// Drives an IpcSession with a real router and command table, and catches what it sends instead of
// showing it to a page. A post goes in through receive, is checked and put in order, then routed,
// and its reply returns through the callback handed in with it. Channel messages and events take
// another way out, as batches that land in sent. The session remembers the page and the next
// number it expects, so the numbers and the order of posts within a test matter.
const std::string kKey(64, 'f');

// Global because the handlers in kCommands capture nothing and cannot reach the fixture. SetUp
// empties it so that no test sees another's calls.
std::vector<std::uint32_t> g_recorded;

const CommandSpec kCommands[] = {
    {"record", CommandMode::Sync,
     [](CommandCall& c) -> Reply {
       g_recorded.push_back(c.u32("n"));
       return c.u32("n");
     }},
    {"stream", CommandMode::Sync,
     [](CommandCall& c) -> Reply {
       // Both messages go out before the command returns its reply. The texts are JSON already,
       // hence the inner quotes.
       auto channel = c.channel("on");
       channel->send("\"one\"");
       channel->send("\"two\"");
       return nullptr;
     }},
};

// Lets every level through and counts only warnings, which is what the refusal test measures. The
// counter is atomic, so write may be called from more than one thread.
class CountingLog : public log::Backend {
 public:
  bool enabled(log::Level, std::string_view) const override { return true; }
  void write(log::Level level, std::string_view, std::string_view) override {
    if (level == log::Level::Warn) ++warnings;
  }
  std::atomic<int> warnings{0};
};

// Keeps the completion callback beside the batch, so a test decides when, and whether, the
// delivery is reported back.
struct SentBatch {
  std::string page;
  Batch batch;
  BatchDone done;
};

class Session : public ::testing::Test {
 protected:
  std::shared_ptr<ManualMainThread> main = std::make_shared<ManualMainThread>();
  AppHandle app{main, AppPaths{}, 2};
  CommandTable table{{CommandGroup(kCommands)}};
  // Grants every plugin command, so a refusal in these tests comes from the session or from a
  // command's arguments, not from missing permissions.
  CallRouter router{[](std::string_view) { return true; }, [this](Invoke& i) { return table.dispatch(i); }};
  // Has to be declared before session, whose callback appends to it: members are destroyed in
  // reverse order, so the vector outlives the session.
  std::vector<SentBatch> sent;
  IpcSession session{LaunchKey(kKey), router, app, [this](const std::string& page, Batch batch, BatchDone done) {
                       sent.push_back({page, std::move(batch), std::move(done)});
                     }};
  std::shared_ptr<CountingLog> log_lines = std::make_shared<CountingLog>();

  void SetUp() override {
    g_recorded.clear();
    // Gives the router the plugin:event commands that the tests post.
    session.add_event_commands();
    // Joins the app's event bus to the session; without this sink an emitted event would not get
    // as far as the page's listeners.
    app.events().set_page_sink(
        [this](const std::string& event, const json& payload) { session.deliver_event(event, payload); });
    log::install(log_lines);
  }
  // The log backend is shared by the whole process, so it is taken out again before the next test.
  void TearDown() override { log::install(nullptr); }

  // Posts one message as the bridge would; the reply text lands in the result.
  std::shared_ptr<std::optional<json>> post(const std::string& page, double seq, const std::string& command,
                                            json args = json::object(), std::optional<std::string> key = kKey) {
    // Shared because the reply may come long after this function returns, when a later post closes
    // the gap in front of this call. An empty optional means no reply yet, which is why the tests
    // dereference twice.
    auto reply = std::make_shared<std::optional<json>>();
    RawIpcMessage raw;
    raw.key = std::move(key);
    raw.page = page;
    raw.seq = seq;
    raw.command = command;
    raw.args_json = args.dump();
    session.receive(std::move(raw), [reply](std::string text) { *reply = json::parse(text); });
    main->run_pending();
    return reply;
  }
};

// The reply gives no reason and is the same for all three keys. Each refusal is counted, but only
// the first writes a warning, so repeated posts cannot flood the log.
TEST_F(Session, RefusesPostsWithoutTheKeyAndLogsOnce) {
  struct Row {
    const char* what;
    std::optional<std::string> key;
  } rows[] = {{"no key", std::nullopt}, {"a guessed key", std::string(64, '0')}, {"a short key", "ff"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto reply = post("page-1", 0, "record", json{{"n", 1}}, row.key);
    ASSERT_TRUE(reply->has_value());
    EXPECT_EQ(**reply, json::array({false, "IPC message refused"}));
  }
  EXPECT_TRUE(g_recorded.empty()) << "no refused post ran a command";
  EXPECT_EQ(session.refused_posts(), 3u);
  EXPECT_EQ(log_lines->warnings.load(), 1) << "one line, however many refusals";
  auto ok = post("page-1", 0, "record", json{{"n", 1}});
  EXPECT_EQ(**ok, json::array({true, 1})) << "a refused post does not use up the page's first number";
}

// The posts arrive as 2, 1, 0. The first two are held without a reply, and the arrival of 0 runs
// all three and fills the earlier reply slots too.
TEST_F(Session, RunsAPagesCallsInItsOwnOrder) {
  auto third = post("page-1", 2, "record", json{{"n", 2}});
  auto second = post("page-1", 1, "record", json{{"n", 1}});
  EXPECT_TRUE(g_recorded.empty()) << "call 0 has not arrived";
  EXPECT_FALSE(third->has_value());
  auto first = post("page-1", 0, "record", json{{"n", 0}});
  EXPECT_EQ(g_recorded, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(**first, json::array({true, 0}));
  EXPECT_EQ(**second, json::array({true, 1}));
  EXPECT_EQ(**third, json::array({true, 2}));

  // Number 1 has been used, so the post is refused without running; its n of 9 would otherwise
  // show up as a fourth record.
  auto repeated = post("page-1", 1, "record", json{{"n", 9}});
  EXPECT_EQ(**repeated, json::array({false, "IPC message refused: call 1 is out of order"}));
  EXPECT_EQ(g_recorded.size(), 3u);
}

// Calls receive directly and pumps nothing, so the error has to be answered before receive
// returns.
TEST_F(Session, AnswersBadCallsInTheirTurn) {
  RawIpcMessage raw;
  raw.key = kKey;
  raw.page = "page-1";
  raw.seq = 0;
  raw.command = "record";
  raw.args_json = "[1, 2]";
  std::optional<json> reply;
  session.receive(std::move(raw), [&](std::string text) { reply = json::parse(text); });
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, json::array({false, "invalid args for command `record`: the arguments must be an object"}));
  auto next = post("page-1", 1, "record", json{{"n", 5}});
  EXPECT_EQ(**next, json::array({true, 5})) << "the bad call kept its place, so call 1 is not held back";
}

TEST_F(Session, ANewDocumentForgetsTheOldOne) {
  auto waiting = post("page-1", 1, "record", json{{"n", 1}});
  auto listened = post("page-1", 0, "plugin:event|listen", json{{"event", "auth:changed"}, {"handler", 1}});
  // Call 0 ran, so call 1 ran too.
  EXPECT_EQ(**listened, json::array({true, 1}));
  EXPECT_EQ(**waiting, json::array({true, 1}));

  // Numbers 2 to 4 are missing, so this call waits. When the page goes, it gets an error instead
  // of leaving its promise open for good.
  auto stranded = post("page-1", 5, "record", json{{"n", 5}});
  session.page_committed();
  EXPECT_EQ(**stranded, json::array({false, "the page that made this call has gone away"}));

  app.events().emit("auth:changed", json{{"user", nullptr}});
  main->run_pending();
  EXPECT_TRUE(sent.empty()) << "the listener belonged to the old document";

  // 2 is the number page-1 would have used next, so this refusal is due to the page being gone and
  // not to the order.
  auto late = post("page-1", 2, "record", json{{"n", 2}});
  EXPECT_EQ(**late, json::array({false, "the page that made this call has gone away"}));
  auto fresh = post("page-2", 0, "record", json{{"n", 7}});
  EXPECT_EQ(**fresh, json::array({true, 7})) << "the new document numbers its calls from 0";
}

TEST_F(Session, EventsReachOnlyAListeningPage) {
  std::vector<json> native;
  app.events().listen("ui:ping", [&](const json& payload) { native.push_back(payload); });

  // Emitted before the page listens and not kept for it: the single batch checked below holds only
  // the later event with code 0.
  app.events().emit("pty:1:exit", 0);
  post("page-1", 0, "plugin:event|listen", json{{"event", "pty:1:exit"}, {"handler", 4}});
  app.events().emit("pty:1:exit", json{{"code", 0}});
  app.events().emit("debug:1:message", json{{"seq", 1}});  // nobody listens
  main->run_pending();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].page, "page-1");
  EXPECT_EQ(sent[0].batch.ids, (std::vector<std::int64_t>{kEventEntryId}));
  EXPECT_EQ(json::parse(sent[0].batch.texts[0]), (json{{"event", "pty:1:exit"}, {"payload", {{"code", 0}}}}));
  // Reports the first batch as delivered, so that the lack of a second one after unlisten cannot
  // be put down to a delivery still under way.
  sent[0].done(true, {});

  auto emitted = post("page-1", 1, "plugin:event|emit", json{{"event", "ui:ping"}, {"payload", {1, 2}}});
  EXPECT_EQ(**emitted, json::array({true, nullptr}));
  EXPECT_EQ(native, (std::vector<json>{json{1, 2}})) << "a page's emit reaches native listeners";

  // The eventId is the handler number that was passed to listen, here 4; listen also returns that
  // number as its answer.
  post("page-1", 2, "plugin:event|unlisten", json{{"event", "pty:1:exit"}, {"eventId", 4}});
  app.events().emit("pty:1:exit", json{{"code", 1}});
  main->run_pending();
  EXPECT_EQ(sent.size(), 1u) << "nothing after unlisten";

  auto bad = post("page-1", 3, "plugin:event|listen", json{{"event", "x"}});
  EXPECT_EQ(**bad, json::array({false, "invalid args `handler` for command `listen`: command listen missing required key handler"}));
}

TEST_F(Session, ChannelsDeliverToTheCallingPageAndDieWithIt) {
  auto reply = post("page-1", 0, "stream", json{{"on", "__zarnChannel__:3"}});
  EXPECT_EQ(**reply, json::array({true, nullptr}));
  ASSERT_EQ(sent.size(), 1u);
  // The reference "__zarnChannel__:3" names channel 3. Its two messages were sent within one
  // command and leave together, so the id appears twice in a single batch.
  EXPECT_EQ(sent[0].batch.ids, (std::vector<std::int64_t>{3, 3}));
  EXPECT_EQ(sent[0].batch.texts, (std::vector<std::string>{"\"one\"", "\"two\""}));

  // Taken while page-1 is shown, so the channel opened from it belongs to that page. Once a new
  // load is committed, send returns false, which tells a producer that nobody is reading any more.
  auto outbox = session.current_outbox();
  PageChannels channels(outbox);
  auto channel = channels.open(3);
  ASSERT_TRUE(channel);
  session.page_committed();
  EXPECT_FALSE(channel->send("\"three\"")) << "a channel fails once its page committed a new load";

  auto bad = post("page-2", 0, "stream", json{{"on", "not a channel"}});
  EXPECT_EQ(**bad, json::array({false,
                                "invalid args `on` for command `stream`: invalid value: string \"not a channel\", "
                                "expected a channel reference"}));
}

// Only the bridge of the page the view shows can name a channel's byte
// stream: other frames lack the key, and an old document's page is gone.
TEST_F(Session, AChannelsByteStreamIsOnlyForTheKeyAndTheShownPage) {
  // The first accepted call tells the session which page it is serving; the rows below are judged
  // against that page.
  post("page-1", 0, "record", json{{"n", 1}});
  struct Row {
    const char* what;
    std::string key, page;
    std::int64_t id;
    bool served;
  } rows[] = {
      {"the bridge of the shown page", kKey, "page-1", 3, true},
      {"a frame without the key", std::string(64, 'e'), "page-1", 3, false},
      {"no channel id", kKey, "page-1", 0, false},
      {"no page", kKey, "", 3, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(session.channel_bytes(row.key, row.page, row.id) != nullptr, row.served);
  }
  auto stream = session.channel_bytes(kKey, "page-1", 3);
  EXPECT_EQ(stream, session.channel_bytes(kKey, "page-1", 3)) << "one stream per channel";
  ASSERT_TRUE(stream->claim());
  bool delivered = false;
  // finish only hands over the callback. It is held until the page posts plugin:channel|ended for
  // this channel, because the page alone knows when it has read the last bytes.
  stream->finish([&] { delivered = true; });
  EXPECT_FALSE(delivered);
  auto answer = post("page-1", 1, "plugin:channel|ended", json{{"channel", 3}});
  EXPECT_EQ(**answer, json::array({true, nullptr}));
  EXPECT_TRUE(delivered) << "the page said it has read the stream to its end";
  // After the commit even the right key with the old page id gets no stream.
  session.page_committed();
  EXPECT_EQ(session.channel_bytes(kKey, "page-1", 3), nullptr) << "the old document is gone";
}

}  // namespace
}  // namespace zarn::framework
