// wlroots screen copy against a real compositor: a headless sway with two
// outputs of known colours (red 640x480 at 0,0 and blue 320x240 at 640,0),
// reached through the whole Wayland path, whose session-bus methods fail
// first on a bus with no desktop services. sway refuses to run as root, so
// under root it runs as "nobody" in a runtime folder of its own. Its socket
// comes up before its outputs and its background client draws later still
// (until then an output shows the compositor's grey), so the test waits until
// both outputs show their colours.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Servers.hpp"
#include "screenshot/PngCodec.hpp"
#include "screenshot/ScreenCaptures.hpp"
#include "screenshot/WaylandScreen.hpp"
#include "support/ProcFs.hpp"
#include "support/ScratchDir.hpp"

namespace zarn::screenshot {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  std::uint8_t red, green, blue;
};
constexpr Rgb kBackgrounds[] = {{255, 0, 0}, {0, 0, 255}};

// Empty once the compositor at `socket` has two outputs, each filled with its
// background colour; otherwise what is still missing.
std::string backgrounds(const std::string& socket) {
  auto screen = open_wlr_screen(socket);
  if (!screen) return screen.error();
  auto monitors = (*screen)->monitors();
  if (!monitors) return monitors.error();
  if (monitors->size() != 2) return std::to_string(monitors->size()) + " outputs";
  for (std::size_t i = 0; i < 2; ++i) {
    auto image = (*screen)->capture(i);
    if (!image) return image.error();
    const auto* pixel = image->pixel(image->width - 1, image->height - 1);
    const Rgb& want = kBackgrounds[i];
    if (pixel[0] != want.red || pixel[1] != want.green || pixel[2] != want.blue)
      return "output " + std::to_string(i + 1) + " shows (" + std::to_string(pixel[0]) + ", " +
             std::to_string(pixel[1]) + ", " + std::to_string(pixel[2]) + ")";
  }
  return {};
}

class HeadlessSway {
 public:
  explicit HeadlessSway(const fs::path& root) : runtime_(root / "runtime") {
    fs::create_directories(runtime_);
    const fs::path config = root / "sway.conf";
    std::ofstream(config) << "output HEADLESS-1 resolution 640x480 position 0 0 bg #ff0000 solid_color\n"
                             "output HEADLESS-2 resolution 320x240 position 640 0 bg #0000ff solid_color\n";
    const bool root_user = geteuid() == 0;
    if (root_user) {
      chown(runtime_.c_str(), 65534, 65534);
      chmod(root.c_str(), 0755);
      chmod(config.c_str(), 0644);
    }
    chmod(runtime_.c_str(), 0700);
    std::vector<std::string> args;
    if (root_user) args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const char* a : {"sway", "-c"}) args.emplace_back(a);
    args.push_back(config.string());
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + root.string(), "XDG_RUNTIME_DIR=" + runtime_.string(),
                                    "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_HEADLESS_OUTPUTS=2",
                                    "WLR_LIBINPUT_NO_DEVICES=1"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~HeadlessSway() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The compositor's socket once both outputs show their background colours;
  // empty when that never happens, with what was last seen in `why`.
  std::string socket_once_drawn(std::string& why) const {
    const fs::path path = runtime_ / "wayland-1";
    why = "no socket";
    bool drawn = pid_ > 0 && testing::eventually(
                                 [&] {
                                   if (!fs::exists(path)) return false;
                                   why = backgrounds(path.string());
                                   return why.empty();
                                 },
                                 std::chrono::seconds(30));
    return drawn ? path.string() : "";
  }

 private:
  fs::path runtime_;
  pid_t pid_ = -1;
};

TEST(WlrScreenCopy, CapturesTheOutputsOfARealCompositor) {
  testing::ScratchDir scratch;
  HeadlessSway sway(scratch.path());
  std::string why;
  const std::string socket = sway.socket_once_drawn(why);
  ASSERT_FALSE(socket.empty()) << "sway did not draw its backgrounds: " << why;
  testing::PrivateBus bus;  // no desktop services on it
  setenv("WAYLAND_DISPLAY", socket.c_str(), 1);

  auto screen = open_wayland_screen(BusCaptureOptions{bus.address(), scratch.path(), 5000});
  auto monitors = screen->monitors();
  ASSERT_TRUE(monitors) << monitors.error();
  ASSERT_EQ(monitors->size(), 2u);

  AppPaths paths;
  paths.data_dir = scratch / "data";
  struct Row {
    const char* why;
    std::int32_t x, y;
    std::uint8_t red, blue;
  } rows[] = {
      {"on the first output", 10, 10, 255, 0},
      {"on the second output, at its own column 60", 700, 10, 0, 255},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto fresh = open_wayland_screen(BusCaptureOptions{bus.address(), scratch.path(), 5000});
    auto capture = capture_region(paths, *fresh, row.x, row.y, 4, 4);
    ASSERT_TRUE(capture) << capture.error();
    auto image = decode_png_file(capture->path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->pixel(0, 0)[0], row.red);
    EXPECT_EQ(image->pixel(3, 3)[2], row.blue);
    EXPECT_EQ(image->pixel(3, 3)[3], 255);
  }
}

}  // namespace
}  // namespace zarn::screenshot
