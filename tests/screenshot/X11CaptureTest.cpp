// Captures from a real X server: an Xvfb 3840x1080 split into two RandR
// monitors, LEFT at 0 and RIGHT (primary) at 1920, with coloured blocks drawn
// on the root window; and a plain Xvfb with its single default monitor.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "DataUrl.hpp"
#include "Servers.hpp"
#include "screenshot/PngCodec.hpp"
#include "screenshot/X11Screen.hpp"
#include "support/CallHarness.hpp"
#include "support/ScratchDir.hpp"
#include "screenshot/ScreenshotCommands.hpp"

// Last: Xlib defines macros (None, Bool, Status) that clash with the above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace zarn {
namespace screenshot {
namespace {

// Draws known blocks on a virtual X server, runs the screenshot commands and compares the saved
// PNGs with what was drawn. One server and one drawing connection serve all tests of the fixture,
// while the last two tests use a server of their own or none. The server must be up before the
// connection opens, and the drawing must be synced before the first capture. Each test sets
// DISPLAY and clears the Wayland variables before it captures, because the environment decides
// which screen is used. Calls go by name through the command table, and the answer's path leads to
// the image to check.
struct Colour {
  std::uint8_t r, g, b;
  bool operator==(const Colour&) const = default;
};
// Swapping the red and blue channels would turn kRed into kBlue, so a wrong channel order cannot
// pass unnoticed.
constexpr Colour kBackground{0x20, 0x20, 0x20}, kRed{0xff, 0, 0}, kGreen{0, 0xc0, 0}, kYellow{0xff, 0xff, 0},
    kBlue{0, 0, 0xff};

// A connection of the test's own that defines the monitors and draws; it
// stays open for the suite, so the drawing stays too.
class Desktop {
 public:
  // XOpenDisplay returns null when it cannot connect. The drawing methods use the pointer
  // unchecked, so ok() has to be asked first.
  explicit Desktop(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
  ~Desktop() {
    if (display_) XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

  // Defines a RandR monitor 1080 pixels high at the top of the root window. take_output may be
  // true for one monitor, as the server has a single output to give away.
  void add_monitor(const char* name, int x, int width, bool primary, bool take_output) {
    Window root = DefaultRootWindow(display_);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root);
    // The second argument is the number of output slots allocated, so outputs[0] exists just when
    // take_output is true.
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, take_output ? 1 : 0);
    // RandR names monitors by atom; False makes the server create the atom if it does not exist
    // yet.
    monitor->name = XInternAtom(display_, name, False);
    monitor->x = x;
    monitor->y = 0;
    monitor->width = width;
    monitor->height = 1080;
    monitor->mwidth = 500;
    monitor->mheight = 280;
    monitor->primary = primary;
    // Giving the server's one output to a monitor replaces the automatic
    // monitor that would otherwise overlap both.
    if (take_output) monitor->outputs[0] = resources->outputs[0];
    XRRSetMonitor(display_, root, monitor);
    XRRFreeMonitors(monitor);
    XRRFreeScreenResources(resources);
  }
  void fill(int x, int y, unsigned w, unsigned h, Colour c) {
    GC gc = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
    // Packs the colour as 0xRRGGBB, so kYellow becomes 0xffff00. This relies on the screen keeping
    // red in bits 16 to 23.
    XSetForeground(display_, gc, std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
    XFillRectangle(display_, DefaultRootWindow(display_), gc, x, y, w, h);
    XFreeGC(display_, gc);
  }
  // Xlib buffers requests. XSync sends them and waits until the server has handled them, so a
  // capture over another connection sees the finished drawing. False keeps queued events.
  void sync() { XSync(display_, False); }

 private:
  Display* display_;
};

Colour colour_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const auto* p = image.pixel(x, y);
  return {p[0], p[1], p[2]};
}

// Alpha is checked here because Colour does not hold it. An image without pixels passes, so a
// caller must check the size too.
bool all_of(const RgbaImage& image, Colour c) {
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      if (!(colour_at(image, x, y) == c) || image.pixel(x, y)[3] != 255) return false;
  return true;
}

class TwoMonitors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testing::Xvfb("3840x1080x24");
    desktop_ = new Desktop(server_->name());
    // A void suite setup cannot stop the tests by returning early; SetUp checks ok() again and
    // fails each one.
    if (!desktop_->ok()) return;
    desktop_->add_monitor("LEFT", 0, 1920, false, true);
    desktop_->add_monitor("RIGHT", 1920, 1920, true, false);
    // The background covers both monitors and must come first, or it would paint over the blocks.
    // The blue block ends at 3838 + 2 = 3840 and 1078 + 2 = 1080, exactly the corner of the
    // screen.
    desktop_->fill(0, 0, 3840, 1080, kBackground);
    desktop_->fill(2000, 10, 5, 5, kRed);      // RIGHT, column 80
    desktop_->fill(100, 10, 5, 5, kGreen);     // LEFT
    desktop_->fill(1920, 10, 3, 3, kYellow);   // RIGHT's left edge
    desktop_->fill(3838, 1078, 2, 2, kBlue);   // RIGHT's bottom-right corner
    desktop_->sync();
  }
  static void TearDownTestSuite() {
    // The connection closes before its server stops; in the other order Xlib would meet a broken
    // connection, and its default handler for that exits the process.
    delete desktop_;
    delete server_;
  }
  void SetUp() override {
    ASSERT_TRUE(desktop_->ok()) << "Xvfb did not start";
    setenv("DISPLAY", server_->name().c_str(), 1);
    // With these unset the capture takes the X11 path even when the tests are started from a
    // Wayland desktop.
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_SESSION_TYPE");
  }
  testing::Answer call(const std::string& name, json args) { return *harness.call(table, name, std::move(args)); }
  RgbaImage saved(const testing::Answer& answer) {
    auto image = decode_png_file(answer.value["path"].get<std::string>());
    EXPECT_TRUE(image) << image.error();
    // A file that cannot be decoded is recorded as a failure, and an empty image lets the caller
    // go on without dereferencing nothing.
    return image ? *image : RgbaImage();
  }

  static testing::Xvfb* server_;
  static Desktop* desktop_;
  testing::ScratchDir scratch;
  // Members are built in the order declared, so scratch must stay above harness, whose paths come
  // from it.
  testing::CallHarness harness{AppPaths{scratch.path() / "data", {}, {}, {}, scratch.path()}};
  CommandTable table{{screenshot_commands()}};
};
testing::Xvfb* TwoMonitors::server_ = nullptr;
Desktop* TwoMonitors::desktop_ = nullptr;

TEST_F(TwoMonitors, ListsBothMonitorsInPhysicalPixels) {
  auto screen = open_x11_screen();
  ASSERT_TRUE(screen) << screen.error();
  auto monitors = (*screen)->monitors();
  ASSERT_TRUE(monitors) << monitors.error();
  ASSERT_EQ(monitors->size(), 2u);
  // The flags are gathered over the loop because the order of the monitors is not part of the
  // check. An unknown primary flag equals neither true nor false, so it would leave a flag unset.
  bool saw_left = false, saw_right = false;
  for (const auto& m : *monitors) {
    EXPECT_EQ(m.width, 1920u);
    EXPECT_EQ(m.height, 1080u);
    saw_left |= m.x == 0 && m.primary == false;
    saw_right |= m.x == 1920 && m.primary == true;
  }
  EXPECT_TRUE(saw_left && saw_right);
}

TEST_F(TwoMonitors, RegionIsTakenFromTheMonitorUnderThePoint) {
  struct Row {
    const char* why;
    int x, y;
    unsigned w, h;
    // The size expected after clamping. In the last row x is 5000 - 1920 = 3080 on the primary,
    // which is pulled back to column 1919 and leaves 1 column; from y 1078 there are 2 rows left.
    unsigned cw, ch;
    Colour colour;
  } rows[] = {
      {"on RIGHT at x 2000: column 80 of its image", 2000, 10, 5, 5, 5, 5, kRed},
      {"on LEFT", 100, 10, 5, 5, 5, 5, kGreen},
      {"left of every monitor: the primary, from its left edge", -100, 10, 3, 3, 3, 3, kYellow},
      {"right of every monitor: the primary, cut to its last column", 5000, 1078, 9, 9, 1, 2, kBlue},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = call("screenshot_region", {{"x", row.x}, {"y", row.y}, {"w", row.w}, {"h", row.h}});
    ASSERT_TRUE(answer.ok) << answer.error();
    EXPECT_EQ(answer.value["width"], row.cw);
    EXPECT_EQ(answer.value["height"], row.ch);
    RgbaImage image = saved(answer);
    EXPECT_EQ(image.width, row.cw);
    EXPECT_TRUE(all_of(image, row.colour));
  }
}

TEST_F(TwoMonitors, FullCaptureIsThePrimaryMonitor) {
  auto answer = call("screenshot_full", json::object());
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.value["width"], 1920);
  EXPECT_EQ(answer.value["height"], 1080);
  RgbaImage image = saved(answer);
  ASSERT_EQ(image.width, 1920u);
  // Image columns count from the monitor's left edge at 1920, so the red block drawn at 2000
  // appears at 80 and the yellow one at 0.
  EXPECT_EQ(colour_at(image, 80, 10), kRed);
  EXPECT_EQ(colour_at(image, 0, 10), kYellow);
  EXPECT_EQ(colour_at(image, 1919, 1079), kBlue);
  EXPECT_EQ(colour_at(image, 500, 500), kBackground);
  EXPECT_EQ(image.pixel(500, 500)[3], 255) << "screen pixels are opaque";
  auto preview = testing::decode_data_url(answer.value["data_url"].get<std::string>());
  ASSERT_TRUE(preview) << preview.error();
  EXPECT_EQ(preview->width, 1440u);
  EXPECT_EQ(preview->height, 810u);
  // This point maps back to about (933, 533) in the full image, since 1920 / 1440 is 4/3. That is
  // far from every block, so the filter mixes in nothing but background.
  EXPECT_EQ(colour_at(*preview, 700, 400), kBackground);
}

TEST(PlainXvfb, FullCaptureIsItsOnlyMonitor) {
  testing::Xvfb server("640x480x24");
  // The name is empty when the server reported no display number, and the test stops before
  // pointing DISPLAY at nothing.
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_SESSION_TYPE");
  testing::ScratchDir scratch;
  testing::CallHarness harness{AppPaths{scratch.path() / "data", {}, {}, {}, scratch.path()}};
  CommandTable table{{screenshot_commands()}};
  auto answer = *harness.call(table, "screenshot_full", json::object());
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.value["width"], 640);
  EXPECT_EQ(answer.value["height"], 480);
}

TEST(NoXServer, CaptureFailsWithTheConnectionText) {
  // The test expects no server to listen on this display number, so the connection attempt has to
  // fail.
  setenv("DISPLAY", ":7777", 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_SESSION_TYPE");
  testing::ScratchDir scratch;
  testing::CallHarness harness{AppPaths{scratch.path() / "data", {}, {}, {}, scratch.path()}};
  CommandTable table{{screenshot_commands()}};
  auto answer = *harness.call(table, "screenshot_full", json::object());
  ASSERT_FALSE(answer.ok);
  // rfind with position 0 can match at the very start alone, so this tests for a prefix and lets
  // further detail follow the display name.
  EXPECT_EQ(answer.error().rfind("could not connect to the X display :7777", 0), 0u) << answer.error();
}

}  // namespace
}  // namespace screenshot
}  // namespace zarn
