// Capture figures on a 3840x2160 Xvfb screen filled with screen-like content
// (many flat blocks and some fine detail): the pixel transfer alone, the
// whole screenshot_full path (capture, PNG file, preview), and the preview
// of a 3840x2160 image by itself.
#include <X11/Xlib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "screenshot/Capture.hpp"
#include "screenshot/CapturesFolder.hpp"
#include "screenshot/Preview.hpp"
#include "screenshot/ScreenCaptures.hpp"
#include "screenshot/X11Screen.hpp"
#include "screenshot/Servers.hpp"  // the tests' own Xvfb starter
#include "support/ScratchDir.hpp"

using namespace zarn;
using namespace zarn::screenshot;

namespace {

void paint_desktop(Display* display) {
  Window root = DefaultRootWindow(display);
  GC gc = XCreateGC(display, root, 0, nullptr);
  std::mt19937 random(7);
  // Windows: large flat areas with borders.
  for (int i = 0; i < 60; ++i) {
    XSetForeground(display, gc, random() & 0xffffff);
    XFillRectangle(display, root, gc, static_cast<int>(random() % 3600), static_cast<int>(random() % 2000),
                   200 + random() % 1400, 150 + random() % 900);
  }
  // Text-like detail: short runs of dark pixels on light rows.
  XSetForeground(display, gc, 0x101010);
  for (int i = 0; i < 40000; ++i)
    XFillRectangle(display, root, gc, static_cast<int>(random() % 3840), static_cast<int>(random() % 2160),
                   1 + random() % 6, 1 + random() % 10);
  XFreeGC(display, gc);
  XSync(display, False);
}

void report(const char* what, int runs, const std::function<void()>& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %8.1f ms   min %8.1f ms   (%d runs)\n", what, ms[ms.size() / 2], ms.front(), runs);
}

}  // namespace

int main() {
  const int runs = std::getenv("ZARN_BENCH_QUICK") ? 3 : 10;
  testing::Xvfb server("3840x2160x24");
  if (server.name().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  Display* display = XOpenDisplay(server.name().c_str());
  paint_desktop(display);
  setenv("DISPLAY", server.name().c_str(), 1);
  testing::ScratchDir scratch;
  AppPaths paths;
  paths.data_dir = scratch.path();

  RgbaImage frame;
  report("capture 3840x2160 (GetImage)", runs, [&] {
    auto screen = open_x11_screen();
    (void)(*screen)->monitors();
    frame = *(*screen)->capture(0);
  });
  report("screenshot_full (capture, save, preview)", runs, [&] {
    auto screen = open_x11_screen();
    auto capture = capture_full(paths, **screen);
    if (!capture) std::fprintf(stderr, "%s\n", capture.error().c_str());
  });
  report("save_capture 3840x2160 (PNG file)", runs, [&] { (void)save_capture(paths, frame); });
  report("preview_data_url 3840x2160", runs, [&] { (void)preview_data_url(frame); });
  report("  of which the resize to 1440x810", runs, [&] { (void)resize_triangle(frame, 1440, 810); });
  auto url = preview_data_url(frame);
  std::printf("preview data URL: %zu bytes\n", url ? url->size() : 0);
  XCloseDisplay(display);
  return 0;
}
