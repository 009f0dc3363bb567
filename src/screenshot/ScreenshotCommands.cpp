// The capture command group. Every body waits on the display server, an
// image codec or the disk, so all of them run on the blocking pool.
#include "screenshot/ScreenshotCommands.hpp"
#include "framework/dispatch/CommandSpec.hpp"
#include "screenshot/CapturesFolder.hpp"
#include "screenshot/ScreenCaptures.hpp"

namespace zarn {

namespace {

// The shared last step of the capturing commands: an error text passes through as the failed
// reply, a capture becomes its JSON.
Reply answer(std::expected<screenshot::Capture, std::string> capture) {
  if (!capture) return std::unexpected(capture.error());
  return screenshot::capture_json(*capture);
}

// The screen is opened anew for each call and released when the handler returns, after the capture
// is finished.
Reply screenshot_full(CommandCall& call) {
  auto screen = screenshot::open_screen();
  if (!screen) return std::unexpected(screen.error());
  return answer(screenshot::capture_full(call.app().paths(), **screen));
}

// x and y are signed because a monitor may sit left of or above the desktop's origin. All
// arguments are read before the screen is opened.
Reply screenshot_region(CommandCall& call) {
  auto x = call.i32("x");
  auto y = call.i32("y");
  auto w = call.u32("w");
  auto h = call.u32("h");
  auto screen = screenshot::open_screen();
  if (!screen) return std::unexpected(screen.error());
  return answer(screenshot::capture_region(call.app().paths(), **screen, x, y, w, h));
}

// Works on a file, so it needs no screen and its offsets are unsigned.
Reply screenshot_crop(CommandCall& call) {
  auto path = call.path("path");
  auto x = call.u32("x");
  auto y = call.u32("y");
  auto w = call.u32("w");
  auto h = call.u32("h");
  return answer(screenshot::crop_capture(call.app().paths(), path, x, y, w, h));
}

Reply capture_discard(CommandCall& call) {
  auto path = call.path("path");
  if (auto done = screenshot::discard_capture(call.app().paths(), path); !done) return std::unexpected(done.error());
  // There is nothing to report on success, so the reply is null.
  return nullptr;
}

// Pairs each command name with its handler. The table has static storage, so it stays valid after
// screenshot_commands returns.
const CommandSpec kScreenshotCommands[] = {
    {"screenshot_full", CommandMode::AsyncBlocking, screenshot_full},
    {"screenshot_region", CommandMode::AsyncBlocking, screenshot_region},
    {"screenshot_crop", CommandMode::AsyncBlocking, screenshot_crop},
    {"capture_discard", CommandMode::AsyncBlocking, capture_discard},
};

}  // namespace

CommandGroup screenshot_commands() { return kScreenshotCommands; }

}  // namespace zarn
