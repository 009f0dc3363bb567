// The one in-memory image form of captures: 8-bit RGBA, rows top to bottom,
// four bytes a pixel, no padding between rows. Screens, clipboard images and
// decoded files are all converted to it before anything else looks at them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarn::screenshot {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

  RgbaImage() = default;
  RgbaImage(std::uint32_t w, std::uint32_t h)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4) {}

  std::size_t row_bytes() const { return static_cast<std::size_t>(width) * 4; }
  std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) { return pixels.data() + y * row_bytes() + x * 4; }
  const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
    return pixels.data() + y * row_bytes() + x * 4;
  }
};

}  // namespace zarn::screenshot
