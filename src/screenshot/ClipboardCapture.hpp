// Clipboard images become captures, and text goes onto the clipboard and is
// read from it. The
// clipboard answers on the main thread; these run on the blocking pool and
// wait for that answer, so the main thread is never held.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "framework/core/AppPaths.hpp"
#include "framework/core/Clipboard.hpp"
#include "screenshot/Capture.hpp"

namespace zarn::screenshot {

// A capture of `width` x `height` from the first width*height*4 bytes;
// "clipboard image had a malformed pixel buffer" when there are fewer.
std::expected<Capture, std::string> capture_pixels(const AppPaths& paths, std::uint32_t width, std::uint32_t height,
                                                   std::span<const std::uint8_t> rgba);

// None when the clipboard holds no image. `clipboard` null: no clipboard here.
std::expected<std::optional<Capture>, std::string> capture_clipboard_image(const AppPaths& paths, Clipboard* clipboard);

std::expected<void, std::string> put_clipboard_text(Clipboard* clipboard, std::string text);

// None when the clipboard holds no text.
std::expected<std::optional<std::string>, std::string> get_clipboard_text(Clipboard* clipboard);

}  // namespace zarn::screenshot
