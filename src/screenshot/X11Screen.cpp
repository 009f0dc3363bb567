// One xcb connection per capture command: captures are rare and each runs on
// its own blocking thread, so nothing is shared between them.
#include "screenshot/X11Screen.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>

#include "screenshot/PixelFormats.hpp"

namespace zarn::screenshot {

namespace {

// xcb hands a reply over as malloc memory that the caller frees. A null reply can be held too; the
// deleter is then not called.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> take(T* reply) { return Reply<T>(reply, &std::free); }

struct Rect {
  std::int32_t x, y;
  std::uint32_t width, height;
  bool primary;
};

// Owns the connection. screen_ points into setup data that xcb frees with it, so it is no use
// after the disconnect. capture() indexes the list stored by the last monitors() call and finds no
// monitor before the first.
class X11Screen final : public ScreenSource {
 public:
  X11Screen(xcb_connection_t* connection, xcb_screen_t* screen) : connection_(connection), screen_(screen) {}
  ~X11Screen() override { xcb_disconnect(connection_); }

  // Each source is asked only when the one before gave nothing. The last step adds the root window
  // itself, so a successful list is never empty.
  std::expected<std::vector<Monitor>, std::string> monitors() override {
    rects_ = randr_monitors();
    if (rects_.empty()) rects_ = crtc_rects();
    if (rects_.empty()) rects_.push_back({0, 0, screen_->width_in_pixels, screen_->height_in_pixels, true});
    std::vector<Monitor> out;
    for (const Rect& r : rects_) out.push_back(Monitor{r.x, r.y, r.width, r.height, r.primary});
    return out;
  }

  std::expected<RgbaImage, std::string> capture(std::size_t index) override {
    if (index >= rects_.size()) return std::unexpected("no such monitor");
    // A monitor may reach past the root window (a stale or odd RandR
    // setup); GetImage would refuse the whole request, so take the part on it.
    const Rect& r = rects_[index];
    // Worked out in 64 bits so that position plus size cannot overflow. A monitor at x -100, 1920
    // wide, on a root 1600 wide gives x0 = 0 and x1 = min(1820, 1600) = 1600: the picture is then
    // narrower than the monitor listed.
    std::int64_t x0 = std::max<std::int64_t>(r.x, 0), y0 = std::max<std::int64_t>(r.y, 0);
    std::int64_t x1 = std::min<std::int64_t>(std::int64_t{r.x} + r.width, screen_->width_in_pixels);
    std::int64_t y1 = std::min<std::int64_t>(std::int64_t{r.y} + r.height, screen_->height_in_pixels);
    // Also guarantees capture_get_image() a width and height of at least 1, which its division and
    // clamp need.
    if (x1 <= x0 || y1 <= y0) return std::unexpected("the monitor lies outside the X screen");
    auto format = pixel_format();
    if (!format) return std::unexpected(format.error());
    Area area{static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0), static_cast<std::uint16_t>(x1 - x0),
              static_cast<std::uint16_t>(y1 - y0)};
    return capture_get_image(area, *format);
  }

 private:
  struct Area {
    std::int16_t x, y;
    std::uint16_t width, height;
  };

  std::vector<Rect> randr_monitors() {
    auto version = take(xcb_randr_query_version_reply(connection_, xcb_randr_query_version(connection_, 1, 5), nullptr));
    // GetMonitors came with RandR 1.5; on an older or failed answer the empty list sends
    // monitors() on to crtc_rects().
    if (!version || (version->major_version == 1 && version->minor_version < 5)) return {};
    auto reply = take(xcb_randr_get_monitors_reply(connection_, xcb_randr_get_monitors(connection_, screen_->root, 1), nullptr));
    std::vector<Rect> out;
    if (!reply) return out;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it))
      out.push_back({it.data->x, it.data->y, it.data->width, it.data->height, it.data->primary != 0});
    return out;
  }

  std::vector<Rect> crtc_rects() {
    auto resources = take(xcb_randr_get_screen_resources_current_reply(
        connection_, xcb_randr_get_screen_resources_current(connection_, screen_->root), nullptr));
    if (!resources) return {};
    auto primary = take(xcb_randr_get_output_primary_reply(
        connection_, xcb_randr_get_output_primary(connection_, screen_->root), nullptr));
    std::vector<Rect> out;
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    for (int i = 0; i < count; ++i) {
      auto info = take(xcb_randr_get_crtc_info_reply(
          connection_, xcb_randr_get_crtc_info(connection_, crtcs[i], resources->config_timestamp), nullptr));
      if (!info || info->mode == XCB_NONE || info->width == 0) continue;
      bool is_primary = false;
      const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(info.get());
      // A CRTC can drive several outputs with the same picture and counts as primary when one of
      // them is. Without a primary reply the loop body does not run and is_primary stays false.
      for (int k = 0; primary && k < xcb_randr_get_crtc_info_outputs_length(info.get()); ++k)
        is_primary |= outputs[k] == primary->output;
      out.push_back({info->x, info->y, info->width, info->height, is_primary});
    }
    return out;
  }

  // Needs no request of its own, as the setup data holds both halves: the pixmap formats tell how
  // many bits a pixel of the root's depth takes, the root visual which bits carry each colour.
  std::expected<PixelFormat, std::string> pixel_format() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    std::uint8_t bits_per_pixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
      if (it.data->depth == screen_->root_depth) bits_per_pixel = it.data->bits_per_pixel;
    const xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem && !visual; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == screen_->root_visual) {
          visual = v.data;
          break;
        }
    // Depth 24 stored in 32 bits passes; the same depth packed into 24 bits is refused, because
    // capture_get_image() counts 4 bytes per pixel.
    if (!visual || bits_per_pixel != 32 || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
      return std::unexpected(fmt::format("unsupported X pixel format (depth {}, {} bits per pixel)",
                                         screen_->root_depth, bits_per_pixel));
    return PixelFormat{visual->red_mask, visual->green_mask, visual->blue_mask,
                       setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST};
  }

  // Whole-monitor replies can be tens of MiB; strips keep each one bounded
  // and are all requested before the first reply is read.
  std::expected<RgbaImage, std::string> capture_get_image(const Area& area, const PixelFormat& format) {
    // Rows that fit in 4194304 pixels, 16 MiB at 4 bytes each. A 3840 by 2160 area gives 1092, so
    // strips of 1092 and 1068 rows; at 1920 by 1080 the result of 2184 is clamped to 1080 and one
    // strip is enough.
    const std::uint16_t strip = static_cast<std::uint16_t>(std::clamp<std::uint32_t>((4u << 20) / area.width, 1, area.height));
    std::vector<xcb_get_image_cookie_t> cookies;
    for (std::uint32_t y = 0; y < area.height; y += strip) {
      std::uint16_t rows = static_cast<std::uint16_t>(std::min<std::uint32_t>(strip, area.height - y));
      cookies.push_back(xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, area.x,
                                      static_cast<std::int16_t>(area.y + y), area.width, rows, ~0u));
    }
    RgbaImage image(area.width, area.height);
    std::string failure;
    std::uint32_t y = 0;
    // Replies are read in request order, with rows worked out as it was for the request. The loop
    // goes on after a failure because an unread reply would stay queued in the connection; the
    // first failure is the one reported.
    for (auto cookie : cookies) {
      xcb_generic_error_t* error = nullptr;
      auto reply = take(xcb_get_image_reply(connection_, cookie, &error));
      std::uint16_t rows = static_cast<std::uint16_t>(std::min<std::uint32_t>(strip, area.height - y));
      if (!reply) {
        if (failure.empty()) failure = fmt::format("X GetImage failed (error {})", error ? error->error_code : 0);
        std::free(error);
      } else if (failure.empty()) {
        std::size_t stride = std::size_t{area.width} * 4;
        // The conversion reads stride * rows bytes, for a strip of 3840 by 1092 that is 15360 *
        // 1092 = 16773120, so a shorter reply must not reach it.
        if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < stride * rows) {
          failure = "X GetImage answered too few bytes";
        } else {
          convert_pixels_into(xcb_get_image_data(reply.get()), area.width, rows, stride, format, false, image.pixel(0, y));
        }
      }
      y += rows;
    }
    if (!failure.empty()) return std::unexpected(failure);
    return image;
  }

  xcb_connection_t* connection_;
  xcb_screen_t* screen_;
  std::vector<Rect> rects_;
};

}  // namespace

std::expected<std::unique_ptr<ScreenSource>, std::string> open_x11_screen(const std::string& display) {
  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number);
  // xcb_connect() reports failure through an error on the returned object, not through null, and
  // that object still has to be released with xcb_disconnect().
  if (int error = xcb_connection_has_error(connection); error != 0) {
    xcb_disconnect(connection);
    const char* name = display.empty() ? std::getenv("DISPLAY") : display.c_str();
    return std::unexpected(fmt::format("could not connect to the X display {} (xcb error {})", name ? name : "(unset)", error));
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // screen_number comes from the display name: with :0.1 it is 1, so one step reaches the second
  // root. rem is 0 when the list ends first.
  for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(connection);
    return std::unexpected("the X display has no such screen");
  }
  return std::make_unique<X11Screen>(connection, it.data);
}

}  // namespace zarn::screenshot
