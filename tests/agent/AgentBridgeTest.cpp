// The agent bridge commands through the real dispatcher: what the page's
// mirror sends, what the record keeps, and the rejection texts.
#include <gtest/gtest.h>

#include "agent/AgentBridge.hpp"
#include "support/CallHarness.hpp"
#include "agent/AgentCommands.hpp"

namespace zarn {
namespace {

using agent::AgentBridge;
using agent::AgentMode;

// The tests send agent commands by name, with JSON arguments, through a command table and check
// both the answer and the bridge object behind it. The fixture registers the bridge in the
// application state before each of its tests and keeps a shared pointer to it, so what a command
// stored can be read back directly. One payload with two workspaces is the usual starting state,
// and the rejected payloads run on top of it to show that it survives. The last test skips the
// registration and expects a rejection.
class AgentBridgeCommands : public ::testing::Test {
 protected:
  void SetUp() override { harness.app().state().manage(bridge); }
  // The harness result is empty for a name the table does not hold, so use this only with
  // registered commands. Malformed JSON in `args` throws here, before a command runs.
  testing::Answer call(const std::string& name, const std::string& args = "{}") {
    return *harness.call(table, name, json::parse(args));
  }
  testing::CallHarness harness;
  std::shared_ptr<AgentBridge> bridge = std::make_shared<AgentBridge>();
  CommandTable table{{agent_commands()}};
};

// Block id "a" appears twice, first with mode "auto" and later with "off", to settle which one
// counts. The members `extra` and `unknown` must be tolerated, and w2 leaves out `layout`.
constexpr const char* kTwoWorkspaces = R"({"workspaces": [
  {"id": "w1", "name": "one", "active": true, "extra": 1, "layout": {"type": "leaf", "blockId": "a"},
   "blocks": [{"id": "a", "kind": "terminal", "title": "sh", "pty_id": "p1", "mode": "auto", "unknown": [1]},
              {"id": "b", "kind": "web", "title": "docs", "url": "https://x", "mode": null}]},
  {"id": "w2", "name": "two", "active": false,
   "blocks": [{"id": "a", "kind": "terminal", "title": "again", "mode": "off"}]}]})";

TEST_F(AgentBridgeCommands, StatusOnAFreshStartAndAfterSyncs) {
  EXPECT_EQ(call("agent_status").value.dump(), R"({"bind":"127.0.0.1:7777","clients":0})");
  ASSERT_TRUE(call("agent_sync_state", kTwoWorkspaces).ok);
  EXPECT_EQ(call("agent_status").value.dump(), R"({"bind":"127.0.0.1:7777","clients":0})");
}

TEST_F(AgentBridgeCommands, SyncKeepsWorkspacesAndModesAndAnEmptyListKeepsTheModes) {
  auto answer = call("agent_sync_state", kTwoWorkspaces);
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_TRUE(answer.value.is_null());

  auto workspaces = bridge->workspaces();
  ASSERT_EQ(workspaces.size(), 2u);
  EXPECT_EQ(workspaces[0].layout, json::parse(R"({"type": "leaf", "blockId": "a"})"));
  // An absent `layout` reads back as JSON null, not as an empty object.
  EXPECT_TRUE(workspaces[1].layout.is_null());
  EXPECT_EQ(workspaces[0].blocks[0].pty_id, "p1");
  EXPECT_EQ(workspaces[0].blocks[1].url, "https://x");
  // The later block with id "a" wins; a null or absent mode is "ask".
  EXPECT_EQ(bridge->modes(), (std::map<std::string, AgentMode>{{"a", AgentMode::Off}, {"b", AgentMode::Ask}}));

  // Only the workspaces are replaced by the empty list: the modes of "a" and "b" stay, hence the
  // size of 2 below.
  ASSERT_TRUE(call("agent_sync_state", R"({"workspaces": []})").ok);
  EXPECT_TRUE(bridge->workspaces().empty());
  EXPECT_EQ(bridge->modes().size(), 2u);
}

struct BadCase {
  const char* why;
  const char* args;
  const char* error;
};

// The wording depends on the depth: an absent top-level argument is a "missing required key",
// while an absent member inside a workspace or block is a "missing field".
const BadCase kBadCases[] = {
    {"no workspaces key", "{}",
     "invalid args `workspaces` for command `agent_sync_state`: command agent_sync_state missing required key workspaces"},
    {"not a list", R"({"workspaces": {}})",
     "invalid args `workspaces` for command `agent_sync_state`: invalid type: map, expected a sequence"},
    {"workspace without blocks", R"({"workspaces": [{"id": "w", "name": "n", "active": true}]})",
     "invalid args `workspaces` for command `agent_sync_state`: missing field `blocks`"},
    {"block without kind", R"({"workspaces": [{"id": "w", "name": "n", "active": true, "blocks": [{"id": "a", "title": "t"}]}]})",
     "invalid args `workspaces` for command `agent_sync_state`: missing field `kind`"},
    {"mode in capitals", R"({"workspaces": [{"id": "w", "name": "n", "active": true,
       "blocks": [{"id": "a", "kind": "terminal", "title": "t", "mode": "AUTO"}]}]})",
     "invalid args `workspaces` for command `agent_sync_state`: invalid value: string \"AUTO\", expected one of `off`, `ask`, `auto`"},
    {"active as text", R"({"workspaces": [{"id": "w", "name": "n", "active": "yes", "blocks": []}]})",
     "invalid args `workspaces` for command `agent_sync_state`: invalid type: string \"yes\", expected a boolean"},
    {"title as number", R"({"workspaces": [{"id": "w", "name": "n", "active": true, "blocks": [{"id": "a", "kind": "k", "title": 5}]}]})",
     "invalid args `workspaces` for command `agent_sync_state`: invalid type: integer `5`, expected a string"},
};

TEST_F(AgentBridgeCommands, BadArgumentsAreRejectedAndChangeNothing) {
  ASSERT_TRUE(call("agent_sync_state", kTwoWorkspaces).ok);
  for (const auto& c : kBadCases) {
    auto answer = call("agent_sync_state", c.args);
    EXPECT_FALSE(answer.ok) << c.why;
    EXPECT_EQ(answer.error(), c.error) << c.why;
  }
  // A partly applied payload would show here: each bad list holds one workspace, so the count
  // would drop to 1, and a block "a" without a mode would turn from Off to Ask.
  EXPECT_EQ(bridge->workspaces().size(), 2u);
  EXPECT_EQ(bridge->modes().at("a"), AgentMode::Off);
}

// Uses a harness of its own because the fixture would register a bridge.
TEST(AgentBridgeWithoutRecord, CommandsNameTheMissingRecord) {
  testing::CallHarness harness;
  CommandTable table{{agent_commands()}};
  auto answer = *harness.call(table, "agent_status");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(),
            "state not managed for field `state` on command `agent_status`. You must call `.manage()` before using this "
            "command");
}

}  // namespace
}  // namespace zarn
