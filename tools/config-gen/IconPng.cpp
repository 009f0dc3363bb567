// PNG decoding through libpng's simplified reader, which converts every
// colour type and bit depth to the RGBA layout asked for.
#include "tools/config-gen/IconPng.hpp"

#include <png.h>

namespace zarn::configgen {

std::expected<RgbaImage, std::string> read_png_icon(const std::filesystem::path& path, int width,
                                                    int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // This reads only the header, which is enough to know the size before any pixel memory is
  // allocated.
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return std::unexpected("cannot read icon " + path.string() + ": " + image.message);
  if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) {
    const std::string found = std::to_string(image.width) + "x" + std::to_string(image.height);
    // After a successful begin, libpng holds state that finish_read would release; this return
    // skips that call and must free it itself.
    png_image_free(&image);
    return std::unexpected("icon " + path.string() + " is " + found + ", not " +
                           std::to_string(width) + "x" + std::to_string(height));
  }
  // The format has to be set before PNG_IMAGE_SIZE, which computes from it: 32 x 32 x 4 gives 4096
  // bytes.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out{width, height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 means tightly packed rows, top row first.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
    return std::unexpected("cannot decode icon " + path.string() + ": " + image.message);
  return out;
}

}  // namespace zarn::configgen
