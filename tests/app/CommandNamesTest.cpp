// The program's command table against its two references: the interface's
// command contract (every name with the mode it runs in) and the names the
// page may call (ui/ipc/commands.ts). A page call without a command, a
// command in the wrong mode, or a command nobody documented fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/CommandRegistry.hpp"

namespace zarn {
namespace {

using enum CommandMode;

// Names of the contract or of the page that have no command yet. The list is
// empty while every name has one. To update it: when the page starts calling
// a name (a new line in ui/ipc/commands.ts) before its command is built, add
// the name here; whoever builds the command deletes its line. The test fails
// while a line names a command that exists.
const std::set<std::string> kExpectedMissing = {
};

// The interface contract's 78 commands and the mode each runs in.
const std::map<std::string, CommandMode> kContract = {
    {"pty_spawn", Sync},
    {"pty_write", Sync},
    {"pty_resize", Sync},
    {"pty_kill", Sync},
    {"pty_list", Sync},
    {"pty_pause", Sync},
    {"pty_resume", Sync},
    {"pty_get_scrollback", Sync},
    {"pty_attach_stream", Sync},
    {"wsl_list", Sync},
    {"agent_status", Sync},
    {"agent_sync_state", Sync},
    {"zarn_cli", AsyncBlocking},
    {"detect_harness", AsyncBlocking},
    {"list_harnesses", AsyncBlocking},
    {"install_harness", AsyncBlocking},
    {"detect_cmake", AsyncBlocking},
    {"git_branch", AsyncBlocking},
    {"git_status", AsyncBlocking},
    {"git_log", AsyncBlocking},
    {"git_file_diff", AsyncBlocking},
    {"git_branches", AsyncBlocking},
    {"git_stage", AsyncBlocking},
    {"git_unstage", AsyncBlocking},
    {"git_commit", AsyncBlocking},
    {"git_discard", AsyncBlocking},
    {"git_checkout", AsyncBlocking},
    {"git_push", AsyncBlocking},
    {"git_pull", AsyncBlocking},
    {"git_stash", AsyncBlocking},
    {"git_stash_pop", AsyncBlocking},
    {"editor_home_dir", Sync},
    {"editor_list_dir", AsyncBlocking},
    {"editor_read_file", AsyncBlocking},
    {"editor_write_file", AsyncBlocking},
    {"editor_create_entry", AsyncBlocking},
    {"editor_rename", AsyncBlocking},
    {"editor_delete", AsyncBlocking},
    {"dap_find_adapter", Sync},
    {"dap_start", AsyncBlocking},
    {"dap_send", Sync},
    {"dap_stop", Sync},
    {"screenshot_full", AsyncBlocking},
    {"screenshot_region", AsyncBlocking},
    {"screenshot_crop", AsyncBlocking},
    {"capture_discard", AsyncBlocking},
    {"clipboard_image", AsyncBlocking},
    {"clipboard_write_text", AsyncBlocking},
    {"web_ensure", Async},
    {"web_bounds", Sync},
    {"web_navigate", Sync},
    {"web_back", Sync},
    {"web_forward", Sync},
    {"web_reload", Sync},
    {"web_url", Sync},
    {"web_close", Sync},
    {"list_extensions", Sync},
    {"read_extension_file", Sync},
    {"open_extensions_dir", Sync},
    {"ext_fetch_catalog", Async},
    {"ext_install", AsyncBlocking},
    {"ext_remove", Sync},
    {"auth_login", Async},
    {"auth_restore", Async},
    {"auth_logout", Sync},
    {"track_event", Async},
    {"frontend_log", Sync},
    {"app_diag", Sync},
    {"copy_diagnostics", Sync},
    {"is_debug_build", Sync},
    {"system_metrics", Async},
    {"media_play_pause", Sync},
    {"media_next", Sync},
    {"media_prev", Sync},
    {"vr_status", Sync},
    {"vr_refresh", Sync},
    {"open_external", Sync},
    {"open_path", Sync},
};

// Commands of this program beyond the contract, with their modes. A new
// command that is not in the contract gets its line here.
const std::map<std::string, CommandMode> kExtras = {
    {"secret_provider_key_set", AsyncBlocking},  // provider API keys in the keyring
    {"secret_provider_keys_get", AsyncBlocking},
    {"ext_catalog_url", Sync},  // the extension catalog's address, a build setting
    {"auth_configured", Sync},  // lets the sign-in card say a build cannot sign in
    {"startup_mark", Sync},     // the page's start-up stages, printed for the cold-start benchmark
    {"graphics_info", Sync},    // whether web content has a GPU: the terminals' renderer
    {"local_shells", Sync},     // the user's shell and whether pwsh exists: what the panes' labels name
    {"editor_watch_files", Sync},  // the code panes' open files, followed when other programs change them
    {"store_copy_write", AsyncBlocking},  // the program's own copy of each interface store
    {"store_copies_read", AsyncBlocking},
    {"clipboard_read_text", AsyncBlocking},  // the pane menu's Paste: the engine refuses the page's own clipboard reads
};

// Contract commands that run on the blocking pool here instead of the worker
// threads: their HTTP client blocks, and a worker thread must never wait on
// the network.
const std::map<std::string, CommandMode> kModeChanges = {
    {"ext_fetch_catalog", AsyncBlocking},
    {"auth_login", AsyncBlocking},
    {"auth_restore", AsyncBlocking},
    {"track_event", AsyncBlocking},
};

const char* mode_name(CommandMode mode) {
  switch (mode) {
    case Sync: return "sync";
    case Async: return "async";
    case AsyncBlocking: return "async + blocking";
  }
  return "?";
}

// The names in ui/ipc/commands.ts's COMMAND_NAMES list.
std::set<std::string> page_command_names() {
  std::ifstream file(std::string(ZARN_SOURCE_DIR) + "/ui/ipc/commands.ts");
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  const auto start = source.find("COMMAND_NAMES = [");
  std::set<std::string> names;
  if (start == std::string::npos) {
    ADD_FAILURE() << "ui/ipc/commands.ts has no COMMAND_NAMES list";
    return names;
  }
  const std::string list = source.substr(start, source.find(']', start) - start);
  const std::regex literal("'([a-z0-9_]+)'");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), literal); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

TEST(CommandNames, EveryContractCommandIsRegisteredWithItsMode) {
  ASSERT_EQ(kContract.size(), 78u);
  const auto& table = program_commands();
  for (const auto& [name, contract_mode] : kContract) {
    SCOPED_TRACE(name);
    const CommandSpec* spec = table.find(name);
    if (kExpectedMissing.contains(name)) {
      EXPECT_EQ(spec, nullptr) << "it is built now: delete its line from kExpectedMissing";
      continue;
    }
    ASSERT_NE(spec, nullptr) << "no command group defines it";
    auto changed = kModeChanges.find(name);
    CommandMode expected = changed != kModeChanges.end() ? changed->second : contract_mode;
    EXPECT_STREQ(mode_name(spec->mode), mode_name(expected));
  }
}

TEST(CommandNames, TheTableHoldsTheContractAndTheDocumentedExtrasOnly) {
  const auto& table = program_commands();
  std::size_t expected = kExtras.size();
  for (const auto& [name, mode] : kContract) expected += kExpectedMissing.contains(name) ? 0 : 1;
  for (const auto& [name, mode] : kExtras) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(kContract.contains(name));
    const CommandSpec* spec = table.find(name);
    ASSERT_NE(spec, nullptr);
    EXPECT_STREQ(mode_name(spec->mode), mode_name(mode));
  }
  // Every name found above is in the table once; anything more is a command
  // neither the contract nor kExtras lists (or a name registered twice).
  EXPECT_EQ(table.size(), expected);
}

TEST(CommandNames, EveryNameThePageMayCallIsACommand) {
  const auto page = page_command_names();
  ASSERT_FALSE(page.empty());
  const auto& table = program_commands();
  for (const auto& name : page) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(kContract.contains(name) || kExtras.contains(name)) << "neither in the contract nor in kExtras";
    if (kExpectedMissing.contains(name)) continue;
    EXPECT_NE(table.find(name), nullptr) << "the page may call it, but no command group defines it";
  }
  for (const auto& name : kExpectedMissing)
    EXPECT_TRUE(page.contains(name) || kContract.contains(name)) << name << " is neither a contract nor a page name";
}

}  // namespace
}  // namespace zarn
