// Reads a capture's preview back out of its data URL.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "screenshot/PngCodec.hpp"

namespace zarn::testing {

inline std::vector<std::uint8_t> base64_decode(std::string_view text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<std::uint32_t>(alphabet.find(c));
    if ((count += 6) >= 8) out.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
  }
  return out;
}

// The preview image, or an error when the URL is not a PNG data URL.
inline std::expected<screenshot::RgbaImage, std::string> decode_data_url(std::string_view url) {
  constexpr std::string_view prefix = "data:image/png;base64,";
  if (url.substr(0, prefix.size()) != prefix) return std::unexpected("not a PNG data URL");
  return screenshot::decode_png(base64_decode(url.substr(prefix.size())));
}

}  // namespace zarn::testing
