/*
 * Turns the clipboard's callback answers into plain blocking calls and turns raw or PNG pixels
 * into saved captures. Each clipboard call shares a promise with its callback, gives up its own
 * reference and then waits on the future. Image data is decoded, checked for size and passed on to
 * be saved with a preview.
 */
#include "screenshot/ClipboardCapture.hpp"

#include <algorithm>
#include <future>
#include <memory>

#include "screenshot/ClipboardTexts.hpp"
#include "screenshot/PngCodec.hpp"

namespace zarn::screenshot {

namespace {

// Waits for the clipboard's answer. An answer that can never come (the
// request was dropped) is an error, not a hang.
template <class T>
std::expected<T, std::string> await(std::future<std::expected<T, std::string>> answer) {
  try {
    // Throws future_error (broken promise) when the last reference to the promise goes away
    // without a value.
    return answer.get();
  } catch (const std::future_error&) {
    return std::unexpected(std::string(kClipboardUnknownPrefix) + "the request was dropped");
  }
}

}  // namespace

std::expected<Capture, std::string> capture_pixels(const AppPaths& paths, std::uint32_t width, std::uint32_t height,
                                                   std::span<const std::uint8_t> rgba) {
  std::size_t bytes = 0;
  // Every product is checked, so a huge size cannot wrap to a small byte count that passes the
  // length test. For 1920x1080 the result is 8,294,400 bytes; extra input bytes are ignored.
  if (__builtin_mul_overflow(std::size_t{width}, std::size_t{height}, &bytes) ||
      __builtin_mul_overflow(bytes, std::size_t{4}, &bytes) || rgba.size() < bytes)
    return std::unexpected(std::string(kMalformedPixelBuffer));
  RgbaImage image(width, height);
  std::copy_n(rgba.begin(), bytes, image.pixels.begin());
  return make_capture(paths, image);
}

std::expected<std::optional<Capture>, std::string> capture_clipboard_image(const AppPaths& paths, Clipboard* clipboard) {
  if (!clipboard) return std::unexpected(std::string(kClipboardNotSupported));
  using Answer = std::expected<std::optional<std::vector<std::uint8_t>>, std::string>;
  // A promise can only be moved; the shared pointer lets the callback holding it be copied.
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answer = promise->get_future();
  clipboard->read_png([promise](Answer png) { promise->set_value(std::move(png)); });
  // Leaves the callback as the only owner. If this function kept its reference, a dropped callback
  // would not break the promise and the wait would never end.
  promise.reset();
  auto png = await(std::move(answer));
  if (!png) return std::unexpected(png.error());
  // An answer without data is a success with no capture, not an error.
  if (!*png) return std::optional<Capture>();
  auto image = decode_png(**png);
  // The decoder's own message is replaced by the fixed text the page matches on.
  if (!image) return std::unexpected(std::string(kClipboardConversionFailure));
  auto capture = capture_pixels(paths, image->width, image->height, image->pixels);
  if (!capture) return std::unexpected(capture.error());
  return std::optional<Capture>(std::move(*capture));
}

std::expected<void, std::string> put_clipboard_text(Clipboard* clipboard, std::string text) {
  if (!clipboard) return std::unexpected(std::string(kClipboardNotSupported));
  using Answer = std::expected<void, std::string>;
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answer = promise->get_future();
  clipboard->write_text(std::move(text), [promise](Answer done) { promise->set_value(std::move(done)); });
  // Must come before the wait, so that a dropped callback ends it with an error.
  promise.reset();
  return await(std::move(answer));
}

std::expected<std::optional<std::string>, std::string> get_clipboard_text(Clipboard* clipboard) {
  if (!clipboard) return std::unexpected(std::string(kClipboardNotSupported));
  using Answer = std::expected<std::optional<std::string>, std::string>;
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answer = promise->get_future();
  clipboard->read_text([promise](Answer text) { promise->set_value(std::move(text)); });
  // As for writing, only the callback may hold the promise during the wait.
  promise.reset();
  return await(std::move(answer));
}

}  // namespace zarn::screenshot
