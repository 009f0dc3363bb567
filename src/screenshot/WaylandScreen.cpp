/*
 * Joins the three capture methods behind one ScreenSource. Listing the monitors does the main
 * work: a bus method that succeeds leaves its finished image in desktop_, while the wlr screen
 * stays open in wlr_ and answers later calls itself. So monitors() has to run before capture(),
 * which has nothing to give until then.
 */
#include "screenshot/WaylandScreen.hpp"

#include <fmt/format.h>

namespace zarn::screenshot {

namespace {

// The bus methods capture the whole desktop at once: it is one monitor at
// the origin, captured when the monitors are listed.
class WaylandScreen final : public ScreenSource {
 public:
  explicit WaylandScreen(BusCaptureOptions options) : options_(std::move(options)) {}

  std::expected<std::vector<Monitor>, std::string> monitors() override {
    auto shell = capture_with_gnome_shell(options_);
    if (shell) return whole_desktop(std::move(*shell));
    auto portal = capture_with_portal(options_);
    if (portal) return whole_desktop(std::move(*portal));
    auto wlr = open_wlr_screen();
    if (wlr) {
      wlr_ = std::move(*wlr);
      return wlr_->monitors();
    }
    return std::unexpected(fmt::format("no screen capture method worked: GNOME Shell: {}; portal: {}; wlr screen copy: {}",
                                       shell.error(), portal.error(), wlr.error()));
  }

  std::expected<RgbaImage, std::string> capture(std::size_t index) override {
    if (wlr_) return wlr_->capture(index);
    if (!desktop_ || index != 0) return std::unexpected("no such monitor");
    // Handing the image out empties desktop_, so with a bus method a second capture(0) fails until
    // monitors() takes a new picture.
    RgbaImage image = std::move(*desktop_);
    desktop_.reset();
    return image;
  }

 private:
  std::vector<Monitor> whole_desktop(RgbaImage image) {
    // The size has to be read before the next line moves the image away.
    Monitor m{0, 0, image.width, image.height, true};
    desktop_ = std::move(image);
    return {m};
  }

  BusCaptureOptions options_;
  std::optional<RgbaImage> desktop_;
  std::unique_ptr<ScreenSource> wlr_;
};

}  // namespace

std::unique_ptr<ScreenSource> open_wayland_screen(BusCaptureOptions options) {
  return std::make_unique<WaylandScreen>(std::move(options));
}

}  // namespace zarn::screenshot
