/*
 * Fits a requested rectangle to an image and copies that block into a new image. Clamping comes
 * first, because the copy does no bounds checks of its own.
 */
#include "screenshot/CropRect.hpp"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

namespace zarn::screenshot {

std::expected<CropRect, std::string> clamp_crop_rect(std::uint32_t image_width, std::uint32_t image_height,
                                                     std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                                     std::uint32_t height) {
  if (image_width == 0 || image_height == 0)
    return std::unexpected(fmt::format("cannot crop an image of {}x{} pixels", image_width, image_height));
  CropRect rect;
  // The origin ends at most on the last pixel, so the subtractions below give at least 1 and
  // cannot wrap. On a 100-pixel width, x 90 with width 50 becomes 90 and 10; x 150 becomes 99 and
  // 1.
  rect.x = std::min(x, image_width - 1);
  rect.y = std::min(y, image_height - 1);
  rect.width = std::max<std::uint32_t>(1, std::min(width, image_width - rect.x));
  rect.height = std::max<std::uint32_t>(1, std::min(height, image_height - rect.y));
  return rect;
}

RgbaImage crop_image(const RgbaImage& image, const CropRect& rect) {
  RgbaImage out(rect.width, rect.height);
  for (std::uint32_t row = 0; row < rect.height; ++row)
    std::memcpy(out.pixel(0, row), image.pixel(rect.x, rect.y + row), out.row_bytes());
  return out;
}

}  // namespace zarn::screenshot
