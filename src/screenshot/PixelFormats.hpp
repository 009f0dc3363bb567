// Turning a desktop's 32-bit pixels into RgbaImage. X servers describe their
// pixels by channel masks and byte order; wlroots screen copies by wl_shm
// format codes, which map onto the same description.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "screenshot/RgbaImage.hpp"

namespace zarn::screenshot {

struct PixelFormat {
  std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
  bool big_endian = false;
  std::uint32_t alpha_mask = 0;  // 0: the pixels are opaque
};

// `rows` rows of `width` 32-bit pixels, `stride` bytes apart; `bottom_up`
// when the first row in memory is the bottom one.
RgbaImage convert_pixels(const std::uint8_t* data, std::uint32_t width, std::uint32_t rows, std::size_t stride,
                         const PixelFormat& format, bool bottom_up = false);
// The same into `out` (rows * width * 4 bytes), for strips of a larger image.
void convert_pixels_into(const std::uint8_t* data, std::uint32_t width, std::uint32_t rows, std::size_t stride,
                         const PixelFormat& format, bool bottom_up, std::uint8_t* out);

// The wl_shm formats a screen copy may offer; none for others.
std::optional<PixelFormat> wl_shm_pixel_format(std::uint32_t code);

}  // namespace zarn::screenshot
