/*
 * Converts screen pixels of 4 bytes each, described by channel masks, into tightly packed RGBA
 * rows. Each mask is first reduced to a shift and a bit count, which are then applied to every
 * pixel; the most usual layout skips this and only reorders bytes. A small table maps Wayland
 * buffer codes to the same mask description.
 */
#include "screenshot/PixelFormats.hpp"

#include <bit>
#include <cstring>

namespace zarn::screenshot {

namespace {

struct Channel {
  std::uint32_t mask;
  int shift;
  int bits;
};

Channel channel(std::uint32_t mask) {
  // Mask 0xf800 gives shift 11 and 5 bits. The set bits must be adjacent, because extract uses a
  // single shift. A zero mask gets shift 0, as countr_zero would answer 32, too far for a 32-bit
  // shift.
  return {mask, mask ? std::countr_zero(mask) : 0, std::popcount(mask)};
}

std::uint8_t extract(std::uint32_t pixel, const Channel& c) {
  if (c.bits == 0) return 0;
  std::uint32_t v = (pixel & c.mask) >> c.shift;
  // Wider channels keep their top 8 bits: a 10-bit 1023 becomes 255 and 512 becomes 128. For 5
  // bits, the scaling below turns 31 into 255 and 16 into 131.
  if (c.bits >= 8) return static_cast<std::uint8_t>(v >> (c.bits - 8));
  // Fewer than 8 bits: scale so that full intensity stays 255.
  return static_cast<std::uint8_t>(v * 255 / ((1u << c.bits) - 1));
}

}  // namespace

RgbaImage convert_pixels(const std::uint8_t* data, std::uint32_t width, std::uint32_t rows, std::size_t stride,
                         const PixelFormat& format, bool bottom_up) {
  RgbaImage image(width, rows);
  convert_pixels_into(data, width, rows, stride, format, bottom_up, image.pixels.data());
  return image;
}

// The destination must have room for width * rows * 4 bytes. The input stride is in bytes and may
// include padding, which is not copied.
void convert_pixels_into(const std::uint8_t* data, std::uint32_t width, std::uint32_t rows, std::size_t stride,
                         const PixelFormat& format, bool bottom_up, std::uint8_t* destination) {
  const Channel red = channel(format.red_mask), green = channel(format.green_mask), blue = channel(format.blue_mask),
                alpha = channel(format.alpha_mask);
  const bool common_case = !format.big_endian && format.red_mask == 0xff0000 && format.green_mask == 0xff00 &&
                           format.blue_mask == 0xff;
  for (std::uint32_t y = 0; y < rows; ++y) {
    // Bottom-up input is turned over: with 3 rows, output row 0 reads input row 2.
    const std::uint8_t* in = data + (bottom_up ? rows - 1 - y : y) * stride;
    std::uint8_t* out = destination + static_cast<std::size_t>(y) * width * 4;
    if (common_case) {
      // Memory order B, G, R, X/A: the usual little-endian 24/32-bit screen.
      for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        // Without an alpha mask the fourth byte is undefined filler, so the pixel is made opaque.
        out[3] = format.alpha_mask ? in[3] : 0xff;
      }
      continue;
    }
    for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
      // Built byte by byte, so the result does not depend on this machine's byte order or on the
      // alignment of the data.
      std::uint32_t pixel = format.big_endian
                                ? std::uint32_t{in[0]} << 24 | std::uint32_t{in[1]} << 16 | std::uint32_t{in[2]} << 8 | in[3]
                                : std::uint32_t{in[3]} << 24 | std::uint32_t{in[2]} << 16 | std::uint32_t{in[1]} << 8 | in[0];
      out[0] = extract(pixel, red);
      out[1] = extract(pixel, green);
      out[2] = extract(pixel, blue);
      out[3] = format.alpha_mask ? extract(pixel, alpha) : 0xff;
    }
  }
}

std::optional<PixelFormat> wl_shm_pixel_format(std::uint32_t code) {
  // wl_shm codes: 0 ARGB8888, 1 XRGB8888, else the fourcc; all little-endian.
  constexpr std::uint32_t kAbgr8888 = 0x34324241, kXbgr8888 = 0x34324258;
  switch (code) {
    case 0: return PixelFormat{0xff0000, 0xff00, 0xff, false, 0xff000000};
    case 1: return PixelFormat{0xff0000, 0xff00, 0xff, false, 0};
    // Red sits in the lowest byte, so this format takes the general loop, not the shortcut.
    case kAbgr8888: return PixelFormat{0xff, 0xff00, 0xff0000, false, 0xff000000};
    case kXbgr8888: return PixelFormat{0xff, 0xff00, 0xff0000, false, 0};
    // Other codes are left for the caller to handle rather than read with wrong masks.
    default: return std::nullopt;
  }
}

}  // namespace zarn::screenshot
