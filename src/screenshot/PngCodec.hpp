// PNG in and out of RgbaImage. Captures are saved and previewed as PNG, and
// clipboard images and crop sources arrive as PNG. Decoding stops with an
// error text before it allocates more than the caller's cap, so a small file
// that claims a huge size (a "PNG bomb") cannot exhaust memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "screenshot/RgbaImage.hpp"

namespace zarn::screenshot {

// Largest decoded image (width * height * 4 bytes) a decode will allocate.
inline constexpr std::size_t kMaxDecodedBytes = std::size_t{512} << 20;

// Receives the encoded bytes piece by piece; false stops with an error.
using PngSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

std::expected<void, std::string> encode_png(const RgbaImage& image, const PngSink& sink);
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image);

std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes,
                                                 std::size_t max_bytes = kMaxDecodedBytes);
std::expected<RgbaImage, std::string> decode_png_file(const std::filesystem::path& path,
                                                      std::size_t max_bytes = kMaxDecodedBytes);

}  // namespace zarn::screenshot
