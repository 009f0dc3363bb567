// Where a call goes and what the page hears back: own commands through the
// real dispatcher, plugin commands behind the capability's grants, and every
// failure as an answer rather than an exception.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "framework/ipc/CallRouter.hpp"
#include "framework/dispatch/Dispatch.hpp"
#include "support/CallHarness.hpp"

namespace zarn::framework {
namespace {

// Sends invokes through a CallRouter that is built from two callbacks, a grant check for plugin
// commands and a dispatcher for the other names, here a real CommandTable. Each invoke carries a
// resolver whose callback stores the outcome in an Answer or in locals, and the tests read it from
// there. The main thread is a ManualMainThread that runs queued work only when a test pumps it, so
// a test can look at the state before and after a late reply.
const CommandSpec kOwnCommands[] = {
    {"pty_list", CommandMode::Sync, [](CommandCall&) -> Reply { return json::array(); }},
    {"git_branch", CommandMode::AsyncBlocking, [](CommandCall& c) -> Reply { return c.text("path"); }},
};

// The answered flag tells a call without any reply from one that failed with a null value, which
// would otherwise look the same.
struct Answer {
  bool answered = false;
  bool ok = false;
  json value;
};

class Routing : public ::testing::Test {
 protected:
  // Declared before app, which is built from it: members are initialised in the order of their
  // declaration.
  std::shared_ptr<ManualMainThread> main = std::make_shared<ManualMainThread>();
  AppHandle app{main, AppPaths{}, 2};
  CommandTable table{{CommandGroup(kOwnCommands)}};
  // minimize is listed here but SetUp adds no handler for it, which is what produces the "granted
  // but not built" row. The transparent std::less<> lets contains take the router's string_view
  // without building a string.
  std::set<std::string, std::less<>> granted{"plugin:window|minimize", "plugin:window|set_fullscreen",
                                             "plugin:dialog|open", "plugin:app|version", "plugin:window|close"};
  CallRouter router{[this](std::string_view c) { return granted.contains(c); },
                    [this](Invoke& invoke) { return table.dispatch(invoke); }};
  ResolverPtr kept;  // a command that answers later keeps its resolver here

  void SetUp() override {
    // A plugin handler returns a Reply to answer at once, or nullopt when it has kept the resolver
    // and will answer through it later.
    router.add_plugin_command("plugin:window|set_fullscreen", [](PluginCall& call) -> std::optional<Reply> {
      return Reply(call.args.boolean("value"));
    });
    router.add_plugin_command("plugin:app|version", [](PluginCall&) -> std::optional<Reply> { return Reply("1.1.1"); });
    router.add_plugin_command("plugin:dialog|open", [this](PluginCall& call) -> std::optional<Reply> {
      kept = call.invoke.resolver;
      return std::nullopt;
    });
    router.add_plugin_command("plugin:window|close", [](PluginCall&) -> std::optional<Reply> {
      throw std::runtime_error("the window is gone");
    });
  }

  // Routes one call and waits for its outcome. The Answer is shared with the resolver's callback
  // because a command may keep the resolver after this function has returned, when a local
  // captured by reference would be gone.
  Answer call(const std::string& command, json args = json::object()) {
    auto answer = std::make_shared<Answer>();
    Invoke invoke;
    invoke.command = command;
    invoke.body = std::move(args);
    invoke.app = &app;
    invoke.resolver = std::make_shared<Resolver>(main, [answer](bool ok, json v) {
      answer->answered = true;
      answer->ok = ok;
      answer->value = std::move(v);
    });
    router.route(invoke, "page-1");
    // Gives up the test's own reference, so that only code which took the resolver keeps it alive.
    invoke.resolver.reset();
    // Async commands need the main thread pumped before their reply arrives. Testing kept as well
    // ends the wait for a command that answers later, which would otherwise use up the whole
    // limit.
    main->run_until([&] { return answer->answered || kept; }, 5000);
    return *answer;
  }
};

// For plugin names the grant decides before the lookup: opener|open_url is neither granted nor
// registered and hears "not allowed", while minimize, granted but not registered, hears "not
// found". Names without the plugin: prefix go to the table and must match exactly, so a trailing
// blank or another case is not found.
TEST_F(Routing, AnswersEveryKindOfCall) {
  struct Row {
    const char* what;
    std::string command;
    json args;
    bool ok;
    json value;
  } rows[] = {
      {"own sync command", "pty_list", json::object(), true, json::array()},
      {"own async command", "git_branch", json{{"path", "/tmp"}}, true, "/tmp"},
      {"own command, wrong case", "PTY_LIST", json::object(), false, "Command PTY_LIST not found"},
      {"own command, trailing blank", "pty_list ", json::object(), false, "Command pty_list  not found"},
      {"unknown", "nope", json::object(), false, "Command nope not found"},
      {"granted plugin command", "plugin:app|version", json::object(), true, "1.1.1"},
      {"granted, with its argument", "plugin:window|set_fullscreen", json{{"value", true}}, true, true},
      {"granted, argument error names the bare command", "plugin:window|set_fullscreen", json::object(), false,
       "invalid args `value` for command `set_fullscreen`: command set_fullscreen missing required key value"},
      {"granted but not built", "plugin:window|minimize", json::object(), false,
       "Command plugin:window|minimize not found"},
      {"not granted", "plugin:opener|open_url", json{{"url", "https://example.invalid"}}, false,
       "plugin:opener|open_url not allowed. Permissions associated with this command: none"},
      {"not granted: process exit", "plugin:process|exit", json{{"code", 0}}, false,
       "plugin:process|exit not allowed. Permissions associated with this command: none"},
      {"no command part", "plugin:window", json::object(), false,
       "plugin:window not allowed. Permissions associated with this command: none"},
      {"a plugin command that throws", "plugin:window|close", json::object(), false, "the window is gone"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto answer = call(row.command, row.args);
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.ok, row.ok);
    EXPECT_EQ(answer.value, row.value);
  }
}

// Does by hand what call() does, because it has to look between the routing and the reply.
TEST_F(Routing, ACommandThatKeepsItsResolverAnswersLater) {
  auto answer = std::make_shared<Answer>();
  Invoke invoke;
  invoke.command = "plugin:dialog|open";
  invoke.app = &app;
  invoke.resolver = std::make_shared<Resolver>(main, [answer](bool ok, json v) {
    answer->answered = true;
    answer->ok = ok;
    answer->value = std::move(v);
  });
  router.route(invoke, "page-1");
  invoke.resolver.reset();
  main->run_pending();
  EXPECT_FALSE(answer->answered) << "the dialog is still open";
  ASSERT_TRUE(kept);
  kept->resolve("/home/me/project");
  // No pumping happens after resolve, so the reply has to reach the callback within that call.
  EXPECT_TRUE(answer->answered);
  EXPECT_EQ(answer->value, "/home/me/project");
}

// An exception from the dispatcher is wrapped with the command's name, whereas one from a plugin
// handler is passed on as its bare text. The grant callback refuses everything, yet pty_list still
// gets to the dispatcher because it is not a plugin name.
TEST_F(Routing, AThrowingInvokeHandlerStillAnswers) {
  CallRouter throwing{[](std::string_view) { return false; },
                      [](Invoke&) -> bool { throw std::logic_error("dispatch broke"); }};
  bool answered = false;
  json value;
  Invoke invoke;
  invoke.command = "pty_list";
  invoke.app = &app;
  invoke.resolver = std::make_shared<Resolver>(main, [&](bool, json v) {
    answered = true;
    value = std::move(v);
  });
  EXPECT_NO_THROW(throwing.route(invoke, "page-1"));
  EXPECT_TRUE(answered);
  EXPECT_EQ(value, "command pty_list failed: dispatch broke");
}

}  // namespace
}  // namespace zarn::framework
