/*
 * Turns a monitor's pixels or an image file into a stored capture. The two screen operations list
 * the monitors first, pick an index into that list and ask the same ScreenSource for that one
 * monitor's image. Region and file crops then share one step that clamps the rectangle, cuts it
 * out and hands it to make_capture. A failure at any stage returns its error text at once, and no
 * state is kept between calls.
 */
#include "screenshot/ScreenCaptures.hpp"

#include <algorithm>

#include "screenshot/CropRect.hpp"
#include "screenshot/PngCodec.hpp"

namespace zarn::screenshot {

namespace {

// Treats an empty list as an error, which gives choose_monitor the non-empty list it needs.
std::expected<std::vector<Monitor>, std::string> list_monitors(ScreenSource& screen) {
  auto monitors = screen.monitors();
  if (!monitors) return std::unexpected(monitors.error());
  if (monitors->empty()) return std::unexpected("no monitor found");
  return monitors;
}

std::expected<Capture, std::string> crop_and_save(const AppPaths& paths, const RgbaImage& image, std::uint32_t x,
                                                  std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  auto rect = clamp_crop_rect(image.width, image.height, x, y, w, h);
  if (!rect) return std::unexpected(rect.error());
  return make_capture(paths, crop_image(image, *rect));
}

}  // namespace

std::size_t choose_monitor(const std::vector<Monitor>& monitors) {
  for (std::size_t i = 0; i < monitors.size(); ++i)
    if (monitors[i].primary.value_or(false)) return i;
  return 0;
}

std::size_t monitor_at(const std::vector<Monitor>& monitors, std::int32_t x, std::int32_t y) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const Monitor& m = monitors[i];
    // 64-bit sums: a monitor at the far edge of the i32 range must not wrap.
    std::int64_t mx = m.x.value_or(0), my = m.y.value_or(0);
    std::int64_t mw = m.width.value_or(0), mh = m.height.value_or(0);
    // The far edges are exclusive, so neighbours do not overlap: with 1920-wide monitors at 0 and
    // 1920, x = 1919 picks the first and 1920 the second. A monitor with an unreadable size
    // contains no point.
    if (mx <= x && x < mx + mw && my <= y && y < my + mh) return i;
  }
  return choose_monitor(monitors);
}

std::expected<Capture, std::string> capture_full(const AppPaths& paths, ScreenSource& screen) {
  auto monitors = list_monitors(screen);
  if (!monitors) return std::unexpected(monitors.error());
  auto image = screen.capture(choose_monitor(*monitors));
  if (!image) return std::unexpected(image.error());
  return make_capture(paths, *image);
}

std::expected<Capture, std::string> capture_region(const AppPaths& paths, ScreenSource& screen, std::int32_t x,
                                                   std::int32_t y, std::uint32_t w, std::uint32_t h) {
  auto monitors = list_monitors(screen);
  if (!monitors) return std::unexpected(monitors.error());
  std::size_t index = monitor_at(*monitors, x, y);
  const Monitor& chosen = (*monitors)[index];
  auto image = screen.capture(index);
  if (!image) return std::unexpected(image.error());
  // Makes the desktop point relative to the monitor's image: x = 2000 on a monitor at 1920 gives
  // 80. A point outside every monitor may lie left of or above the fallback one, and that negative
  // offset becomes 0.
  std::int64_t dx = std::max<std::int64_t>(0, std::int64_t{x} - chosen.x.value_or(0));
  std::int64_t dy = std::max<std::int64_t>(0, std::int64_t{y} - chosen.y.value_or(0));
  // The crop rule pulls any offset past the image back onto its last pixel.
  auto to_u32 = [](std::int64_t v) { return static_cast<std::uint32_t>(std::min<std::int64_t>(v, UINT32_MAX)); };
  return crop_and_save(paths, *image, to_u32(dx), to_u32(dy), w, h);
}

std::expected<Capture, std::string> crop_capture(const AppPaths& paths, const std::string& path, std::uint32_t x,
                                                 std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  // Decodes under the default size cap; x and y are then pixels of this image, not of the desktop.
  auto image = decode_png_file(path);
  if (!image) return std::unexpected(image.error());
  return crop_and_save(paths, *image, x, y, w, h);
}

}  // namespace zarn::screenshot
