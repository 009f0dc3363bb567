// The dispatcher and its argument readers, through a table of commands shaped
// like the program's own (same names, modes and argument types), so every
// rejection text is checked as the page would receive it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/CallHarness.hpp"

namespace zarn {
namespace {

// Sends calls by name through a CommandTable built from kShapes and compares the answer, result or
// error text, with what the page should get. A handler pulls its arguments through CommandCall,
// and a failed read ends the call with a text naming the key and the command. Most tests go
// through the harness, which returns the finished answer; the last two build Invoke by hand
// because they look at what happens between dispatch and the main loop. Sessions is the managed
// record whose counter shows whether a handler got past its reads.
struct Sessions {
  std::atomic<int> kills{0};
};

// The handlers echo what they read, so a row can check the converted values. Elements of a braced
// list are evaluated left to right, which makes the order in json{...} the order in which
// arguments are read and thus decides which failure is reported.
const CommandSpec kShapes[] = {
    {"pty_list", CommandMode::Sync, [](CommandCall&) -> Reply { return json::array(); }},
    {"pty_kill", CommandMode::Sync,
     [](CommandCall& c) -> Reply {
       // The record is looked up before the id, so a missing record is reported even when the id
       // is missing too. The count goes up after both reads, so it stays put if either fails.
       auto sessions = c.state<Sessions>("state");
       c.text("id");
       ++sessions->kills;
       return nullptr;
     }},
    {"pty_resize", CommandMode::Sync,
     [](CommandCall& c) -> Reply { return json{c.text("id"), c.u16("cols"), c.u16("rows")}; }},
    {"pty_spawn", CommandMode::Sync,
     [](CommandCall& c) -> Reply {
       // Read ahead of the list below, so a bad env is reported before a missing shell. An absent
       // or null map comes back as no value and is echoed as 0.
       auto env = c.optional_text_map("env");
       return json{c.text("shell"), c.optional_path("cwd").value_or("-"), env ? env->size() : 0};
     }},
    {"pty_get_scrollback", CommandMode::Sync,
     [](CommandCall& c) -> Reply {
       auto tail = c.optional_byte_count("tail");
       // Zero is a valid count, so the optional is tested and not the number: a tail of 0 answers
       // 0, an absent one answers null.
       return tail ? json(*tail) : json(nullptr);
     }},
    {"git_log", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       // Being optional, an absent limit passes, and the first failure on an empty object is then
       // the path.
       auto limit = c.optional_u32("limit");
       return json{c.path("path"), limit ? json(*limit) : json("none")};
     }},
    {"screenshot_region", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return json{c.i32("x"), c.i32("y"), c.u32("w"), c.u32("h")}; }},
    {"screenshot_crop", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return json{c.text("path"), c.u32("x"), c.u32("y"), c.u32("w"), c.u32("h")}; }},
    {"web_bounds", CommandMode::Sync, [](CommandCall& c) -> Reply { return c.f64("x") + c.f64("width"); }},
    {"git_stage", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return json(c.text_list("files")); }},
    {"track_event", CommandMode::Async,
     [](CommandCall& c) -> Reply { return json{c.text("name"), c.optional_value("params").value_or("none")}; }},
    {"dap_send", CommandMode::Sync, [](CommandCall& c) -> Reply { return c.value("message"); }},
    {"editor_create_entry", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return json{c.text("path"), c.boolean("isDir")}; }},
    {"auth_login", CommandMode::Async, [](CommandCall&) -> Reply { return std::unexpected("not configured"); }},
    {"git_push", CommandMode::AsyncBlocking,
     [](CommandCall&) -> Reply { throw std::runtime_error("boom"); }},
    {"app_diag", CommandMode::Sync, [](CommandCall&) -> Reply { throw std::runtime_error("sync boom"); }},
    {"is_debug_build", CommandMode::Sync, [](CommandCall&) -> Reply { throw 7; }},
};

// Gives each test a fresh harness, record and table. Tests that need the record to be missing must
// not use this fixture.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override { harness.app().state().manage(sessions); }
  testing::CallHarness harness;
  // Shared with the app's state, so a test can read the counter that the handler changed.
  std::shared_ptr<Sessions> sessions = std::make_shared<Sessions>();
  CommandTable table{{CommandGroup(kShapes)}};
};

struct Case {
  const char* why;
  const char* command;
  const char* args;  // JSON text
  bool ok;
  // Read as JSON when ok is true and compared as plain text otherwise, so spacing in an error
  // matters but spacing in a result does not.
  const char* expected;  // result JSON text, or the exact error text
};

// Integer rows sit at or past the edges of their types: u16 takes 65535 and refuses 70000, u32
// refuses 4294967296 (2^32), and i32 refuses -2147483649, one below its minimum. A value of the
// wrong kind reports "invalid type", while an integer out of range reports "invalid value".
const Case kCases[] = {
    {"no argument object at all", "pty_list", "null", true, "[]"},
    {"missing key", "pty_kill", "{}", false,
     "invalid args `id` for command `pty_kill`: command pty_kill missing required key id"},
    {"required text given null", "pty_kill", R"({"id":null})", false,
     "invalid args `id` for command `pty_kill`: invalid type: null, expected a string"},
    {"u16 out of range", "pty_resize", R"({"id":"a","cols":70000,"rows":1})", false,
     "invalid args `cols` for command `pty_resize`: invalid value: integer `70000`, expected u16"},
    {"u16 negative", "pty_resize", R"({"id":"a","cols":-1,"rows":1})", false,
     "invalid args `cols` for command `pty_resize`: invalid value: integer `-1`, expected u16"},
    {"u16 given text", "pty_resize", R"({"id":"a","cols":"80","rows":1})", false,
     "invalid args `cols` for command `pty_resize`: invalid type: string \"80\", expected u16"},
    {"u16 at its bound", "pty_resize", R"({"id":"a","cols":65535,"rows":0})", true, R"(["a",65535,0])"},
    {"arguments read in order: the first failure wins", "pty_resize", R"({"cols":70000})", false,
     "invalid args `id` for command `pty_resize`: command pty_resize missing required key id"},
    {"optional members absent", "pty_spawn", R"({"shell":"bash"})", true, R"(["bash","-",0])"},
    {"optional text given null", "pty_spawn", R"({"shell":"bash","cwd":null,"env":null})", true,
     R"(["bash","-",0])"},
    {"map value must be text", "pty_spawn", R"({"shell":"bash","env":{"A":1}})", false,
     "invalid args `env` for command `pty_spawn`: invalid type: integer `1`, expected a string"},
    {"optional byte count negative", "pty_get_scrollback", R"({"tail":-5})", false,
     "invalid args `tail` for command `pty_get_scrollback`: invalid value: integer `-5`, expected usize"},
    {"a NUL inside a path", "git_log", R"({"path":"/r\u0000/x"})", false,
     "invalid args `path` for command `git_log`: path contained an unexpected NUL byte"},
    {"a NUL inside an optional path", "pty_spawn", R"({"shell":"bash","cwd":"/tmp\u0000x"})", false,
     "invalid args `cwd` for command `pty_spawn`: path contained an unexpected NUL byte"},
    {"limit null is no limit", "git_log", R"({"path":"/r","limit":null})", true, R"(["/r","none"])"},
    {"u32 fraction", "git_log", R"({"path":"/r","limit":1.5})", false,
     "invalid args `limit` for command `git_log`: invalid type: floating point `1.5`, expected u32"},
    {"negative i32 is fine", "screenshot_region", R"({"x":-1,"y":-20,"w":5,"h":6})", true, "[-1,-20,5,6]"},
    {"i32 below its range", "screenshot_region", R"({"x":-2147483649,"y":0,"w":5,"h":6})", false,
     "invalid args `x` for command `screenshot_region`: invalid value: integer `-2147483649`, expected i32"},
    {"negative u32 rejected", "screenshot_crop", R"({"path":"p","x":-1,"y":0,"w":5,"h":6})", false,
     "invalid args `x` for command `screenshot_crop`: invalid value: integer `-1`, expected u32"},
    {"u32 above its range", "screenshot_crop", R"({"path":"p","x":4294967296,"y":0,"w":5,"h":6})", false,
     "invalid args `x` for command `screenshot_crop`: invalid value: integer `4294967296`, expected u32"},
    {"floats take integers too", "web_bounds", R"({"x":1,"width":2.5})", true, "3.5"},
    {"float given a bool", "web_bounds", R"({"x":true,"width":2.5})", false,
     "invalid args `x` for command `web_bounds`: invalid type: boolean `true`, expected f64"},
    {"list element must be text", "git_stage", R"({"files":["a",2]})", false,
     "invalid args `files` for command `git_stage`: invalid type: integer `2`, expected a string"},
    {"list given a map", "git_stage", R"({"files":{}})", false,
     "invalid args `files` for command `git_stage`: invalid type: map, expected a sequence"},
    {"optional JSON value absent", "track_event", R"({"name":"x"})", true, R"(["x","none"])"},
    {"JSON value may be null but not missing", "dap_send", R"({})", false,
     "invalid args `message` for command `dap_send`: command dap_send missing required key message"},
    {"camelCase key", "editor_create_entry", R"({"path":"p","isDir":true})", true, R"(["p",true])"},
    {"bool given a number", "editor_create_entry", R"({"path":"p","isDir":1})", false,
     "invalid args `isDir` for command `editor_create_entry`: invalid type: integer `1`, expected a boolean"},
    {"an error result rejects", "auth_login", "{}", false, "not configured"},
    {"a throwing blocking task rejects", "git_push", "{}", false, "blocking task panicked"},
    {"a throwing sync command rejects", "app_diag", "{}", false, "sync boom"},
    {"a throw of no exception names the command", "is_debug_build", "{}", false, "command is_debug_build failed"},
};

TEST_F(Dispatch, ArgumentTable) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    auto answer = harness.call(table, c.command, json::parse(c.args));
    // An empty optional means the table had no such command, which differs from a command that
    // answered with an error; reading on without a value would be invalid.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->ok, c.ok);
    if (c.ok) EXPECT_EQ(answer->value, json::parse(c.expected));
    else EXPECT_EQ(answer->error(), c.expected);
  }
}

TEST_F(Dispatch, NamesMatchExactly) {
  // These vary the case, add a trailing space, cut the last letter, add one, and give no name, so
  // neither a prefix match nor trimming or case folding would pass.
  for (const char* name : {"PTY_LIST", "pty_list ", "pty_lis", "pty_listx", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(harness.call(table, name).has_value());
  }
  // Shows that the refusals above come from the names and not from a table that finds nothing.
  EXPECT_TRUE(harness.call(table, "pty_list").has_value());
}

TEST_F(Dispatch, FailedReadRunsNoBody) {
  auto answer = harness.call(table, "pty_kill", json::object());
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(sessions->kills.load(), 0);
  // The same command with a good id must count exactly once, which proves that the zero above came
  // from the failed read.
  EXPECT_TRUE(harness.call(table, "pty_kill", json{{"id", "x"}})->ok);
  EXPECT_EQ(sessions->kills.load(), 1);
}

TEST_F(Dispatch, BytesPayloadIsRefusedByKey) {
  // A byte vector makes the body a bytes payload, not a JSON array. The record is managed here, so
  // the lookup succeeds and the refusal comes from reading the id.
  auto answer = harness.call(table, "pty_kill", std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_EQ(answer->error(), "command pty_kill expected a value for key id but the IPC call used a bytes payload");
}

TEST(DispatchState, MissingRecordNamesFieldAndCommand) {
  // A harness of its own, with nothing managed. The call below does supply an id, so the record is
  // the one thing lacking.
  testing::CallHarness harness;
  CommandTable table{{CommandGroup(kShapes)}};
  auto answer = harness.call(table, "pty_kill", json{{"id", "x"}});
  EXPECT_EQ(answer->error(),
            "state not managed for field `state` on command `pty_kill`. You must call `.manage()` before using this "
            "command");
}

TEST_F(Dispatch, AsyncArgumentErrorArrivesAfterDispatchReturns) {
  Invoke invoke;
  invoke.command = "git_log";
  // An empty object leaves the required path missing, which fails the call without touching any
  // repository.
  invoke.body = json::object();
  invoke.app = &harness.app();
  std::optional<std::string> error;
  invoke.resolver = std::make_shared<Resolver>(harness.main_thread_ptr(), [&](bool ok, json v) {
    if (!ok) error = v.get<std::string>();
  });
  ASSERT_TRUE(table.dispatch(invoke));
  // Gives up the test's own reference. If the call were dropped unanswered, the resolver could
  // then reject by itself and the wait below would still end, with a different text.
  invoke.resolver.reset();
  EXPECT_FALSE(error.has_value()) << "the answer must come through the main loop, not inside dispatch";
  // Running the loop is what delivers the answer; the lambda writes to error, which must outlive
  // this wait.
  harness.main().run_until([&] { return error.has_value(); });
  EXPECT_EQ(error.value_or(""), "invalid args `path` for command `git_log`: command git_log missing required key path");
}

TEST_F(Dispatch, ManyConcurrentBlockingCallsAllAnswer) {
  // More blocking calls than worker threads: the elastic pool must not starve.
  static std::atomic<int> waiting{0};
  // A handler captures nothing, so the counter it shares has to be static.
  static const CommandSpec slow[] = {{"slow", CommandMode::AsyncBlocking, [](CommandCall&) -> Reply {
                                        // Each call spins until 16 have entered, so with 15
                                        // threads none could return. The counter is not lowered
                                        // again, so once it reaches 16 the remaining loops end.
                                        ++waiting;
                                        while (waiting.load() < 16) std::this_thread::yield();
                                        return true;
                                      }}};
  CommandTable slow_table{{CommandGroup(slow)}};
  int answered = 0;
  std::vector<ResolverPtr> keep;
  for (int i = 0; i < 16; ++i) {
    Invoke invoke;
    invoke.command = "slow";
    invoke.app = &harness.app();
    // Answers are delivered on the main thread, so a plain int is enough. Adding ok counts
    // successes and leaves rejections out.
    invoke.resolver = std::make_shared<Resolver>(harness.main_thread_ptr(), [&](bool ok, json) { answered += ok; });
    // Dispatch has to return while the handler is still spinning; if it ran the handler inline,
    // the first call would wait for 15 others that were not yet sent.
    slow_table.dispatch(invoke);
  }
  harness.main().run_until([&] { return answered == 16; }, 10000);
  EXPECT_EQ(answered, 16);
}

}  // namespace
}  // namespace zarn
