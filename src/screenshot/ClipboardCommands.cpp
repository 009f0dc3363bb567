// The clipboard command group. Both wait for the main thread's clipboard,
// so they run on the blocking pool.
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

const CommandSpec kClipboardCommands[] = {
    {"clipboard_image", CommandMode::AsyncBlocking, clipboard_image},
    {"clipboard_write_text", CommandMode::AsyncBlocking, clipboard_write_text},
};

}  // namespace

CommandGroup clipboard_commands() { return kClipboardCommands; }

}  // namespace zarn
