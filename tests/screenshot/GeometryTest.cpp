// The pure rules of capturing: the crop rectangle, which monitor a capture
// uses, when the desktop counts as Wayland, and how screen pixels become RGBA.
#include <gtest/gtest.h>

#include "screenshot/CropRect.hpp"
#include "screenshot/PixelFormats.hpp"
#include "screenshot/ScreenSource.hpp"
#include "screenshot/WaylandSession.hpp"

namespace zarn::screenshot {
namespace {

// Feeds fixed inputs to pure functions and compares the results, so no display server or file
// takes part. The table-driven tests walk rows whose words go into SCOPED_TRACE, which makes a
// failure name its case. Crop rules come first, with the clamped rectangle then handed to
// crop_image; monitor choice, session detection and pixel conversion follow. The tests share no
// state and can run in any order.
TEST(CropRect, ClampsOntoTheImage) {
  struct Row {
    const char* why;
    // W and H are the image size, the rest is the requested rectangle. In the last row x is
    // clamped to 4294967294, and adding the width 4294967295 to that would wrap in 32 bits; the
    // distance to the edge, 4294967295 - 4294967294 = 1, does not.
    std::uint32_t W, H, x, y, w, h;
    CropRect expected;
  } rows[] = {
      {"inside", 100, 50, 10, 5, 20, 10, {10, 5, 20, 10}},
      {"x beyond the width starts on the last column, 1 wide", 100, 50, 500, 5, 20, 10, {99, 5, 1, 10}},
      {"y beyond the height starts on the last row", 100, 50, 10, 80, 20, 10, {10, 49, 20, 1}},
      {"zero width is one pixel", 100, 50, 10, 5, 0, 10, {10, 5, 1, 10}},
      {"zero height is one pixel", 100, 50, 10, 5, 20, 0, {10, 5, 20, 1}},
      {"oversized width ends at the right edge", 100, 50, 90, 5, 4000000000u, 10, {90, 5, 10, 10}},
      {"whole image", 100, 50, 0, 0, 100, 50, {0, 0, 100, 50}},
      {"1x1 image", 1, 1, 7, 7, 7, 7, {0, 0, 1, 1}},
      {"largest values", 4294967295u, 2, 4294967295u, 0, 4294967295u, 2, {4294967294u, 0, 1, 2}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto rect = clamp_crop_rect(row.W, row.H, row.x, row.y, row.w, row.h);
    // ASSERT leaves the test here on an error, so the dereference below never touches an empty
    // result.
    ASSERT_TRUE(rect) << rect.error();
    EXPECT_EQ(*rect, row.expected);
  }
}

TEST(CropRect, ImageWithoutPixelsIsAnError) {
  // The list takes its element type from the first entry, so the bare braces after it become pairs
  // of unsigned too.
  for (auto [W, H] : {std::pair{0u, 10u}, {10u, 0u}, {0u, 0u}}) {
    SCOPED_TRACE(testing::Message() << W << "x" << H);
    auto rect = clamp_crop_rect(W, H, 0, 0, 1, 1);
    ASSERT_FALSE(rect);
    EXPECT_EQ(rect.error(), "cannot crop an image of " + std::to_string(W) + "x" + std::to_string(H) + " pixels");
  }
}

TEST(CropRect, CopiesTheBlock) {
  RgbaImage image(4, 3);
  // 4 x 3 pixels of 4 bytes make 48 bytes, so no value wraps and each byte is unique; a pixel
  // copied from the wrong place cannot match by chance.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i);
  // The request 9x9 at (1, 1) is cut to 4 - 1 = 3 columns and 3 - 1 = 2 rows. The corners compared
  // below are the first byte and the last alpha byte of that block.
  RgbaImage out = crop_image(image, *clamp_crop_rect(4, 3, 1, 1, 9, 9));
  ASSERT_EQ(out.width, 3u);
  ASSERT_EQ(out.height, 2u);
  EXPECT_EQ(out.pixel(0, 0)[0], image.pixel(1, 1)[0]);
  EXPECT_EQ(out.pixel(2, 1)[3], image.pixel(3, 2)[3]);
}

TEST(MonitorChoice, PrimaryThenFirstAndThePointsMonitor) {
  const Monitor left{0, 0, 1920u, 1080u, false}, right{1920, 0, 1920u, 1080u, true};
  const Monitor unknown_primary{0, 0, 1920u, 1080u, std::nullopt};
  const Monitor unreadable_position{std::nullopt, std::nullopt, 800u, 600u, false};
  struct Row {
    const char* why;
    std::vector<Monitor> monitors;
    std::int32_t x, y;
    // Both are indexes into monitors: full is what choose_monitor returns, region what monitor_at
    // returns for the point (x, y).
    std::size_t full, region;
  } rows[] = {
      {"the primary is chosen; the point picks its own monitor", {left, right}, 100, 10, 1, 0},
      {"a point on the second monitor", {left, right}, 2000, 10, 1, 1},
      {"right edge is exclusive", {left, right}, 3840, 10, 1, 1},
      {"a point on no monitor falls back to the primary", {left, right}, -5, 10, 1, 1},
      {"no primary: the first", {left, unknown_primary}, 5000, 5000, 0, 0},
      {"an unreadable primary flag is not primary", {unknown_primary, left}, -1, -1, 0, 0},
      {"an unreadable position counts as 0", {right, unreadable_position}, 10, 10, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(choose_monitor(row.monitors), row.full);
    EXPECT_EQ(monitor_at(row.monitors, row.x, row.y), row.region);
  }
}

TEST(WaylandSession, DetectedFromTheSessionTypeOrTheDisplayName) {
  struct Row {
    // Null stands for an unset variable. The session type must equal "wayland" exactly, while the
    // display name needs to contain it in any letter case; either one is enough, so "x11" with
    // "my-WayLand" still counts.
    const char* session_type;
    const char* wayland_display;
    bool wayland;
  } rows[] = {
      {"wayland", nullptr, true},       {"x11", nullptr, false},          {"Wayland", nullptr, false},
      {nullptr, "wayland-0", true},     {nullptr, "WAYLAND-1", true},     {"x11", "my-WayLand", true},
      {nullptr, "wl-0", false},         {nullptr, nullptr, false},        {"", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.session_type ? row.session_type : "(unset)") << " / "
                                    << (row.wayland_display ? row.wayland_display : "(unset)"));
    EXPECT_EQ(is_wayland_session(row.session_type, row.wayland_display), row.wayland);
  }
}

TEST(PixelFormats, ScreenPixelsBecomeRgba) {
  struct Row {
    const char* why;
    // The first three fields are the red, green and blue masks, the fourth is true for most
    // significant byte first. Bytes 30 20 10 00 read LSB first give 0x00102030, and the mask
    // 0xff0000 picks red 0x10. With 0 in the last field the alpha comes out as 255.
    PixelFormat format;
    std::array<std::uint8_t, 4> in;
    std::array<std::uint8_t, 4> out;
  } rows[] = {
      {"X11 depth 24, LSB first: B G R X", {0xff0000, 0xff00, 0xff, false, 0}, {0x30, 0x20, 0x10, 0x00}, {0x10, 0x20, 0x30, 255}},
      {"X11 depth 24, MSB first: X R G B", {0xff0000, 0xff00, 0xff, true, 0}, {0x00, 0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 255}},
      {"depth 30 (10 bits a channel)", {0x3ff00000, 0xffc00, 0x3ff, false, 0}, {0xff, 0xff, 0xff, 0x3f}, {255, 255, 255, 255}},
      {"wl_shm ARGB8888 keeps alpha", *wl_shm_pixel_format(0), {0x30, 0x20, 0x10, 0x80}, {0x10, 0x20, 0x30, 0x80}},
      {"wl_shm XRGB8888 is opaque", *wl_shm_pixel_format(1), {0x30, 0x20, 0x10, 0x00}, {0x10, 0x20, 0x30, 255}},
      {"wl_shm XBGR8888: R G B X", *wl_shm_pixel_format(0x34324258), {0x10, 0x20, 0x30, 0x00}, {0x10, 0x20, 0x30, 255}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    RgbaImage image = convert_pixels(row.in.data(), 1, 1, 4, row.format);
    EXPECT_EQ(std::vector<std::uint8_t>(row.out.begin(), row.out.end()), image.pixels);
  }
  EXPECT_FALSE(wl_shm_pixel_format(0x36314752)) << "RGB565 is not offered as readable";
}

TEST(PixelFormats, StrideAndBottomUpRows) {
  // Two rows of one pixel, 8 bytes apart; the compositor says bottom row first.
  const std::uint8_t data[16] = {1, 1, 1, 0, 9, 9, 9, 9, 2, 2, 2, 0, 9, 9, 9, 9};
  // The stride is 8 although a pixel takes 4 bytes, so the 9s are padding that must be skipped.
  // With the last argument true the second stored row becomes the top one, which is why 2 is
  // expected first.
  RgbaImage image = convert_pixels(data, 1, 2, 8, *wl_shm_pixel_format(1), true);
  EXPECT_EQ(image.pixel(0, 0)[0], 2);
  EXPECT_EQ(image.pixel(0, 1)[0], 1);
}

}  // namespace
}  // namespace zarn::screenshot
