// The clipboard command group. Each waits for the main thread's clipboard,
// so they run on the blocking pool. Like every command, they answer only the
// interface's own page: extension frames never hold the bridge's key.
#include "screenshot/ClipboardCommands.hpp"
#include "framework/dispatch/CommandSpec.hpp"
#include "screenshot/ClipboardCapture.hpp"

namespace zarn {

namespace {

Reply clipboard_image(CommandCall& call) {
  auto capture = screenshot::capture_clipboard_image(call.app().paths(), call.app().clipboard());
  if (!capture) return std::unexpected(capture.error());
  if (!*capture) return nullptr;
  return screenshot::capture_json(**capture);
}

Reply clipboard_write_text(CommandCall& call) {
  auto text = call.text("text");
  if (auto done = screenshot::put_clipboard_text(call.app().clipboard(), std::move(text)); !done)
    return std::unexpected(done.error());
  return nullptr;
}

// The page's own reads of the engine's clipboard are refused (granting them
// would grant every frame), so the pane menu's Paste reads through here.
Reply clipboard_read_text(CommandCall& call) {
  auto text = screenshot::get_clipboard_text(call.app().clipboard());
  if (!text) return std::unexpected(text.error());
  if (!*text) return nullptr;
  return ordered_json(std::move(**text));
}

const CommandSpec kClipboardCommands[] = {
    {"clipboard_image", CommandMode::AsyncBlocking, clipboard_image},
    {"clipboard_write_text", CommandMode::AsyncBlocking, clipboard_write_text},
    {"clipboard_read_text", CommandMode::AsyncBlocking, clipboard_read_text},
};

}  // namespace

CommandGroup clipboard_commands() { return kClipboardCommands; }

}  // namespace zarn
