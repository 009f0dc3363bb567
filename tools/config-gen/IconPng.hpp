// The default window icon, decoded from its PNG at build time so the program
// carries plain RGBA pixels and needs no image decoder to show it.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace zarn::configgen {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, row by row
};

// Any PNG colour type is turned into 8-bit RGBA; the size must be as expected.
std::expected<RgbaImage, std::string> read_png_icon(const std::filesystem::path& path, int width,
                                                    int height);

}  // namespace zarn::configgen
