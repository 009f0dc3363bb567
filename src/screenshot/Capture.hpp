// The answer of every capture command: the saved file, its size and the
// preview as a data URL.
#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include "framework/core/AppPaths.hpp"
#include "framework/core/Json.hpp"
#include "screenshot/RgbaImage.hpp"

namespace zarn::screenshot {

struct Capture {
  std::string path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string data_url;
};

// Saves first, then makes the preview; a preview failure leaves the file.
std::expected<Capture, std::string> make_capture(const AppPaths& paths, const RgbaImage& image);

ordered_json capture_json(const Capture& capture);

}  // namespace zarn::screenshot
