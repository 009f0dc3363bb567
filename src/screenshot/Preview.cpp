#include "screenshot/Preview.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "screenshot/PngCodec.hpp"

namespace zarn::screenshot {

namespace {

// For each output sample along one axis: the first source index it reads and
// the normalised weights of the source samples from there on.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;  // count[i] weights for output i, back to back
  std::vector<std::size_t> offset;
};

Taps triangle_taps(std::uint32_t source_size, std::uint32_t target_size) {
  Taps taps;
  taps.first.resize(target_size);
  taps.count.resize(target_size);
  taps.offset.resize(target_size);
  const float ratio = static_cast<float>(source_size) / static_cast<float>(target_size);
  // Enlarging keeps the kernel one source pixel wide; reducing widens it.
  const float scale = std::max(ratio, 1.0f);
  const float support = scale;  // the triangle reaches one (scaled) pixel each side
  for (std::uint32_t out = 0; out < target_size; ++out) {
    const float centre = (static_cast<float>(out) + 0.5f) * ratio;
    std::int64_t left = static_cast<std::int64_t>(std::floor(centre - support));
    left = std::clamp<std::int64_t>(left, 0, std::int64_t{source_size} - 1);
    std::int64_t right = static_cast<std::int64_t>(std::ceil(centre + support));
    right = std::clamp<std::int64_t>(right, left + 1, std::int64_t{source_size});
    taps.first[out] = static_cast<std::uint32_t>(left);
    taps.count[out] = static_cast<std::uint32_t>(right - left);
    taps.offset[out] = taps.weights.size();
    // Source pixel i covers [i, i+1): its centre is i + 0.5.
    float sum = 0.0f;
    for (std::int64_t i = left; i < right; ++i) {
      float distance = std::fabs((static_cast<float>(i) + 0.5f - centre) / scale);
      float w = std::max(0.0f, 1.0f - distance);
      taps.weights.push_back(w);
      sum += w;
    }
    // A window of zero weights (possible only at the edges) reads its first
    // pixel rather than dividing by zero.
    for (std::uint32_t k = 0; k < taps.count[out]; ++k) {
      float& w = taps.weights[taps.offset[out] + k];
      w = sum > 0.0f ? w / sum : (k == 0 ? 1.0f : 0.0f);
    }
  }
  return taps;
}

std::uint8_t to_byte(float value) {
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(value), 0.0f, 255.0f));
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> preview_size(std::uint32_t width, std::uint32_t height) {
  if (width <= kPreviewMaxWidth) return {width, height};
  std::uint64_t scaled = std::uint64_t{height} * kPreviewMaxWidth / width;
  return {kPreviewMaxWidth, static_cast<std::uint32_t>(std::max<std::uint64_t>(1, scaled))};
}

RgbaImage resize_triangle(const RgbaImage& source, std::uint32_t width, std::uint32_t height) {
  if (source.width == 0 || source.height == 0 || width == 0 || height == 0) return RgbaImage(width, height);
  const Taps rows = triangle_taps(source.height, height);
  const Taps columns = triangle_taps(source.width, width);
  // Each output row is first resampled from the source rows (kept in floats,
  // so rounding happens once), then across its columns. Doing that one row
  // at a time gives the same result as two whole passes, without a buffer
  // of the whole intermediate image.
  const std::size_t row_bytes = source.row_bytes();
  std::vector<float> middle(row_bytes);
  RgbaImage result(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Restrict: byte pointers may alias anything, and without the promise
    // the compiler cannot vectorise this loop (the hot one of a capture).
    float* __restrict row = middle.data();
    std::fill(middle.begin(), middle.end(), 0.0f);
    for (std::uint32_t k = 0; k < rows.count[y]; ++k) {
      const float w = rows.weights[rows.offset[y] + k];
      const std::uint8_t* __restrict in = source.pixel(0, rows.first[y] + k);
      for (std::size_t i = 0; i < row_bytes; ++i) row[i] += w * static_cast<float>(in[i]);
    }
    std::uint8_t* out = result.pixel(0, y);
    for (std::uint32_t x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      const float* weights = columns.weights.data() + columns.offset[x];
      const float* p = middle.data() + static_cast<std::size_t>(columns.first[x]) * 4;
      for (std::uint32_t k = 0; k < columns.count[x]; ++k, p += 4)
        for (int c = 0; c < 4; ++c) acc[c] += weights[k] * p[c];
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = to_byte(acc[c]);
    }
  }
  return result;
}

std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  if (std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::expected<std::string, std::string> preview_data_url(const RgbaImage& image) {
  auto [width, height] = preview_size(image.width, image.height);
  std::expected<std::vector<std::uint8_t>, std::string> png;
  if (width == image.width && height == image.height) png = encode_png(image);
  else png = encode_png(resize_triangle(image, width, height));
  if (!png) return std::unexpected(png.error());
  std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
  return "data:image/png;base64," + base64_encode(bytes);
}

}  // namespace zarn::screenshot
