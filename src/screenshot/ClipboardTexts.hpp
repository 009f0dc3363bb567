// The clipboard layer's error texts, as the page receives them (byte for
// byte: the page matches on them).
#pragma once
#include <string_view>

namespace zarn::screenshot {

inline constexpr std::string_view kClipboardContentNotAvailable =
    "The clipboard contents were not available in the requested format or the clipboard is empty.";
inline constexpr std::string_view kClipboardNotSupported =
    "The selected clipboard is not supported with the current system configuration.";
inline constexpr std::string_view kClipboardOccupied =
    "The native clipboard is not accessible due to being held by another party.";
inline constexpr std::string_view kClipboardConversionFailure =
    "The image or the text that was about the be transferred to/from the clipboard could not be converted to the "
    "appropriate format.";
inline constexpr std::string_view kClipboardUnknownPrefix = "Unknown error while interacting with the clipboard: ";
inline constexpr std::string_view kMalformedPixelBuffer = "clipboard image had a malformed pixel buffer";

}  // namespace zarn::screenshot
