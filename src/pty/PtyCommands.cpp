// The terminal commands. All run on the main thread inside the
// dispatcher; none of them blocks: input is queued when the terminal is full
// and the kill's grace runs in the background.
#include "pty/PtyCommands.hpp"
#include "framework/core/AppHandle.hpp"
#include "framework/dispatch/CommandSpec.hpp"
#include "pty/PtySessions.hpp"

namespace zarn {
namespace {

using pty::PtySessions;

// The error side of a reply is plain text, so the kind of the error reaches the caller just as
// part of the message.
Reply failed(const pty::PtyError& error) { return std::unexpected(error.message()); }

// For commands with nothing to return: a success becomes JSON null whatever T is, and a failure
// becomes its message.
template <class T>
Reply null_or_error(const std::expected<T, pty::PtyError>& result) {
  if (!result) return failed(result.error());
  return nullptr;
}

Reply spawn(CommandCall& call) {
  auto sessions = call.state<PtySessions>("state");
  pty::SpawnRequest request;
  request.shell = call.text("shell");
  request.cwd = call.optional_path("cwd");
  call.optional_text("distro");  // accepted; there are no distributions here
  request.env = call.optional_text_map("env");
  request.home = call.app().paths().home_dir;
  // The exit notice can run long after this call has ended, so it captures the app's address and
  // not the call. The app has to outlive every session started here.
  AppHandle* app = &call.app();
  auto id = sessions->spawn(request, [app](const std::string& ended) {
    // The id is part of the event name: session "ab" ends with the event "pty:ab:exit" and a null
    // payload, so a pane can listen for its own shell alone.
    app->events().emit("pty:" + ended + ":exit", nullptr);
  });
  if (!id) return failed(id.error());
  return *id;
}

Reply write(CommandCall& call) {
  auto sessions = call.state<PtySessions>("state");
  // Reading the id in a statement of its own fixes which argument is read first; within one
  // argument list C++ leaves that order open.
  auto id = call.text("id");
  return null_or_error(sessions->write(id, call.text("data")));
}

Reply resize(CommandCall& call) {
  auto sessions = call.state<PtySessions>("state");
  auto id = call.text("id");
  auto cols = call.u16("cols");
  auto rows = call.u16("rows");
  // Columns go before rows here, while PtySize holds rows first; both are 16-bit numbers, so a
  // swap would compile unnoticed.
  return null_or_error(sessions->resize(id, cols, rows));
}

Reply kill(CommandCall& call) {
  auto sessions = call.state<PtySessions>("state");
  return null_or_error(sessions->kill(call.text("id")));
}

Reply list(CommandCall& call) {
  auto sessions = call.state<PtySessions>("state");
  // Starting from an explicit array makes the reply [] when no session is open; a default JSON
  // value would be null.
  ordered_json infos = ordered_json::array();
  for (const auto& info : sessions->list())
    infos.push_back(ordered_json{{"id", info.id}, {"cols", info.cols}, {"rows", info.rows}, {"program", info.program}});
  return infos;
}

Reply pause(CommandCall& call) {
  auto sessions = call.state<PtySessions>("state");
  return null_or_error(sessions->set_paused(call.text("id"), true));
}

Reply resume(CommandCall& call) {
  auto sessions = call.state<PtySessions>("state");
  return null_or_error(sessions->set_paused(call.text("id"), false));
}

Reply get_scrollback(CommandCall& call) {
  auto sessions = call.state<PtySessions>("state");
  auto id = call.text("id");
  // "tail" is optional, and its absence is passed on as an empty optional for the stream to
  // interpret.
  auto text = sessions->scrollback(id, call.optional_byte_count("tail"));
  if (!text) return failed(text.error());
  return *text;
}

Reply attach_stream(CommandCall& call) {
  auto sessions = call.state<PtySessions>("state");
  auto id = call.text("id");
  auto channel = call.channel("channel");
  // `replay: true` sends the scrollback first and drops the pending bytes it
  // already holds, so a re-attached pane shows nothing twice.
  bool replay = call.optional_value("replay") ? call.boolean("replay") : false;
  return null_or_error(sessions->attach(id, std::move(channel), replay));
}

// Answers with an empty list, so a caller asking for distributions needs no special case on this
// platform.
Reply wsl_list(CommandCall&) { return json::array(); }

// Which shell the panes' labels name: {"local": "zsh", "pwsh": false}.
Reply local_shells(CommandCall& call) {
  auto shells = pty::local_shells(call.state<PtySessions>("state")->surroundings());
  return ordered_json{{"local", shells.local}, {"pwsh", shells.pwsh}};
}

// The handlers are local to this file, so this table is the way to reach them: a new one needs a
// row here, under the name that callers use.
const CommandSpec kCommands[] = {
    {"pty_spawn", CommandMode::Sync, spawn},
    {"pty_write", CommandMode::Sync, write},
    {"pty_resize", CommandMode::Sync, resize},
    {"pty_kill", CommandMode::Sync, kill},
    {"pty_list", CommandMode::Sync, list},
    {"pty_pause", CommandMode::Sync, pause},
    {"pty_resume", CommandMode::Sync, resume},
    {"pty_get_scrollback", CommandMode::Sync, get_scrollback},
    {"pty_attach_stream", CommandMode::Sync, attach_stream},
    {"wsl_list", CommandMode::Sync, wsl_list},
    {"local_shells", CommandMode::Sync, local_shells},
};

}  // namespace

CommandGroup pty_commands() { return kCommands; }

}  // namespace zarn
