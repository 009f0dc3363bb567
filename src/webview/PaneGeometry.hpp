// Numbers from the page made safe for the toolkit: positions and sizes are
// doubles, and a NaN, an infinity or 1e308 must not reach an int conversion.
#pragma once
#include <string>

#include "framework/core/ChildViewHost.hpp"

namespace zarn::webview {

inline constexpr double kMaxPosition = 32767;
inline constexpr double kMaxSize = 16384;

// Positions within +-32767 (not a number: 0); sizes within 1..16384 (not a
// number: 1).
double clamp_position(double value);
double clamp_size(double value);
ChildViewRect clamp_rect(double x, double y, double width, double height);

// Plain decimal, shortest form that reads back exactly: 100, 0.5, -3.25.
std::string format_number(double value);

}  // namespace zarn::webview
