// The system clipboard as the commands see it. The window layer implements it
// on the toolkit's clipboard, which lives on the main thread: each request is
// carried there, asked asynchronously, and answered through `done` (called
// once, on the main thread). Tests use a fake.
#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarn {

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // The clipboard's "image/png" form; none when it holds no image (empty,
  // or text only).
  using PngDone = std::function<void(std::expected<std::optional<std::vector<std::uint8_t>>, std::string>)>;
  virtual void read_png(PngDone done) = 0;

  // The clipboard's text, as UTF-8; none when it holds no text (empty, or
  // an image only).
  using ReadTextDone = std::function<void(std::expected<std::optional<std::string>, std::string>)>;
  virtual void read_text(ReadTextDone done) = 0;

  // Replaces the clipboard's content with `text`; the content stays
  // available to other programs while this one runs and is handed to the
  // desktop's clipboard manager at exit.
  using TextDone = std::function<void(std::expected<void, std::string>)>;
  virtual void write_text(std::string text, TextDone done) = 0;
};

}  // namespace zarn
