/*
 * Stores an image as a capture file, builds a preview from the same pixels and turns the result
 * into JSON; the first step that fails ends the work with its own error text.
 */
#include "screenshot/Capture.hpp"

#include "screenshot/CapturesFolder.hpp"
#include "screenshot/Preview.hpp"

namespace zarn::screenshot {

std::expected<Capture, std::string> make_capture(const AppPaths& paths, const RgbaImage& image) {
  auto path = save_capture(paths, image);
  if (!path) return std::unexpected(path.error());
  auto url = preview_data_url(image);
  if (!url) return std::unexpected(url.error());
  return Capture{std::move(*path), image.width, image.height, std::move(*url)};
}

ordered_json capture_json(const Capture& capture) {
  // ordered_json keeps the keys in the order written here.
  return ordered_json{{"path", capture.path}, {"width", capture.width}, {"height", capture.height}, {"data_url", capture.data_url}};
}

}  // namespace zarn::screenshot
