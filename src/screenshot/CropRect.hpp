// The crop rule shared by region captures and crops of saved captures: the
// origin is pulled onto the image and the size cut at its right and bottom
// edges, but never below one pixel. An image without pixels has no pixel to
// pull the origin onto, so it is an error rather than a read past the buffer.
#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include "screenshot/RgbaImage.hpp"

namespace zarn::screenshot {

struct CropRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CropRect&) const = default;
};

std::expected<CropRect, std::string> clamp_crop_rect(std::uint32_t image_width, std::uint32_t image_height,
                                                     std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                                     std::uint32_t height);

// Copies the block; `rect` must come from clamp_crop_rect for this image.
RgbaImage crop_image(const RgbaImage& image, const CropRect& rect);

}  // namespace zarn::screenshot
