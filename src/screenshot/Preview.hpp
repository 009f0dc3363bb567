// The small PNG that travels with every capture as a data URL, so the page
// can show a capture without reading its file. Only the width is bounded:
// the page shows previews in a column, and a 1440-pixel-wide PNG keeps the
// IPC message small.
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "screenshot/RgbaImage.hpp"

namespace zarn::screenshot {

inline constexpr std::uint32_t kPreviewMaxWidth = 1440;

// The preview's size for an image of width x height.
std::pair<std::uint32_t, std::uint32_t> preview_size(std::uint32_t width, std::uint32_t height);

// Resamples with a triangle (linear) filter whose support widens with the
// reduction ratio: rows to the new height first, then columns to the new
// width; each sample is the normalised kernel-weighted mean.
RgbaImage resize_triangle(const RgbaImage& source, std::uint32_t width, std::uint32_t height);

// Standard alphabet, padded.
std::string base64_encode(std::string_view bytes);

// "data:image/png;base64,..." of the preview.
std::expected<std::string, std::string> preview_data_url(const RgbaImage& image);

}  // namespace zarn::screenshot
