/*
 * Bounds the page's pane coordinates and sizes, and writes doubles as plain decimals.
 */
#include "webview/PaneGeometry.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zarn::webview {

// NaN needs its own test because std::clamp would return it unchanged; infinities do clamp, to the
// nearest limit.
double clamp_position(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, -kMaxPosition, kMaxPosition);
}

double clamp_size(double value) {
  if (std::isnan(value)) return 1;
  return std::clamp(value, 1.0, kMaxSize);
}

ChildViewRect clamp_rect(double x, double y, double width, double height) {
  return {clamp_position(x), clamp_position(y), clamp_size(width), clamp_size(height)};
}

std::string format_number(double value) {
  char buffer[400];  // the longest fixed form of a double is about 330 characters
  // Fixed notation keeps very large or small values free of an exponent.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return "?";
  return std::string(buffer, end);
}

}  // namespace zarn::webview
