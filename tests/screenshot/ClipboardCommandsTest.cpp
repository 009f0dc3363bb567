// The clipboard commands over a stand-in clipboard that answers on the main
// thread, as the real one does: images become captures, text is read and
// written, outcomes and error
// texts reach the page unchanged, and a request that is never answered still
// ends the call.
#include <gtest/gtest.h>

#include <filesystem>

#include "DataUrl.hpp"
#include "screenshot/ClipboardCapture.hpp"
#include "screenshot/ClipboardTexts.hpp"
#include "support/CallHarness.hpp"
#include "support/ScratchDir.hpp"
#include "screenshot/ClipboardCommands.hpp"

namespace zarn {
namespace screenshot {
namespace {

namespace fs = std::filesystem;

// Runs the clipboard commands against a double whose answers a test sets beforehand. The double
// posts its answers to the harness's main thread, so a command gets its result through a callback
// and has to wait for it. The ClipboardCommands fixture joins the double, the harness and a
// scratch data folder, where saved captures can be counted. Two tests stand apart: one runs the
// commands with no clipboard set, the other hands raw pixel buffers straight to capture_pixels.
class FakeClipboard final : public Clipboard {
 public:
  explicit FakeClipboard(MainThread& main) : main_(main) {}
  // Has three states: bytes for an image, an empty optional for no image, and an unexpected value
  // for an error text. It starts as no image.
  std::expected<std::optional<std::vector<std::uint8_t>>, std::string> content = std::optional<std::vector<std::uint8_t>>();
  // A default expected<void> means success, so writes are accepted until a test sets an error.
  std::expected<void, std::string> write_outcome;
  std::expected<std::optional<std::string>, std::string> text = std::optional<std::string>();
  bool drop_requests = false;
  std::vector<std::string> written;

  void read_png(PngDone done) override {
    // Returns without posting anything, so done is let go uncalled and no answer will ever come.
    if (drop_requests) return;
    // content is read when the task runs, not when the request is made. The task also holds a
    // pointer to this object, which must still exist by then.
    main_.post([this, done] { done(content); });
  }
  void read_text(ReadTextDone done) override {
    main_.post([this, done] { done(text); });
  }
  void write_text(std::string text, TextDone done) override {
    // The text is captured by copy because this function returns before the task has to run. The
    // parameter hides the member of the same name, which serves reads only.
    main_.post([this, text, done] {
      // Refused texts are not recorded, so written lists just what the clipboard accepted.
      if (write_outcome) written.push_back(text);
      done(write_outcome);
    });
  }

 private:
  MainThread& main_;
};

// Sets red and alpha in each four-byte pixel, which makes the image opaque. The result of
// encode_png is dereferenced unchecked, so the size must be one it can encode.
std::vector<std::uint8_t> png_of(std::uint32_t w, std::uint32_t h) {
  RgbaImage image(w, h);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i] = 200, image.pixels[i + 3] = 255;
  return *encode_png(image);
}

class ClipboardCommands : public ::testing::Test {
 protected:
  // The paths are built by a lambda called on the spot, which may use scratch because that member
  // is initialised before harness.
  ClipboardCommands() : harness([&] {
      AppPaths paths;
      paths.data_dir = scratch.path() / "data";
      return paths;
    }()) {
    harness.app().set_clipboard(&clipboard);
  }
  testing::Answer call(const std::string& name, json args = json::object()) {
    return *harness.call(table, name, std::move(args));
  }
  // Iterating over a missing folder would throw, and the folder is missing until something is
  // saved, so that case counts as 0.
  std::size_t shots() const {
    fs::path dir = scratch.path() / "data" / "captures";
    return fs::exists(dir) ? static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())) : 0;
  }

  testing::ScratchDir scratch;
  testing::CallHarness harness;
  // Declared after harness because it needs the harness's main thread at construction. The
  // constructor body then registers it, once both exist.
  FakeClipboard clipboard{harness.main()};
  CommandTable table{{clipboard_commands()}};
};

TEST_F(ClipboardCommands, AWideImageBecomesACaptureWithABoundedPreview) {
  // The preview is limited to 1440 columns: 1500 shrinks by a factor of 0.96, and 3 rows become
  // 2.88, expected as 2. The width and height in the answer are those of the full capture, not of
  // the preview.
  clipboard.content = std::optional(png_of(1500, 3));
  auto answer = call("clipboard_image");
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.value["width"], 1500);
  EXPECT_EQ(answer.value["height"], 3);
  EXPECT_EQ(fs::path(answer.value["path"].get<std::string>()).parent_path(), scratch.path() / "data" / "captures");
  auto preview = testing::decode_data_url(answer.value["data_url"].get<std::string>());
  ASSERT_TRUE(preview) << preview.error();
  EXPECT_EQ(preview->width, 1440u);
  EXPECT_EQ(preview->height, 2u);
  // The preview travels only in the answer and is not stored as a second file.
  EXPECT_EQ(shots(), 1u);
}

TEST_F(ClipboardCommands, OutcomesOtherThanAnImage) {
  struct Row {
    const char* why;
    std::expected<std::optional<std::vector<std::uint8_t>>, std::string> content;
    bool ok;
    std::string error;
  } rows[] = {
      {"no image (empty or text only) is null", std::optional<std::vector<std::uint8_t>>(), true, ""},
      {"the layer's error text passes through", std::unexpected(std::string(kClipboardOccupied)), false,
       std::string(kClipboardOccupied)},
      {"bytes that are no PNG", std::optional(std::vector<std::uint8_t>{1, 2, 3}), false,
       std::string(kClipboardConversionFailure)},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.why);
    clipboard.content = row.content;
    auto answer = call("clipboard_image");
    EXPECT_EQ(answer.ok, row.ok);
    if (row.ok) EXPECT_TRUE(answer.value.is_null());
    else EXPECT_EQ(answer.error(), row.error);
  }
  // Neither an absent image nor a failure may leave a file behind, even when bytes did arrive.
  EXPECT_EQ(shots(), 0u);
}

TEST_F(ClipboardCommands, ARequestNeverAnsweredStillEndsTheCall) {
  clipboard.drop_requests = true;
  auto answer = call("clipboard_image");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(), "Unknown error while interacting with the clipboard: the request was dropped");
}

TEST_F(ClipboardCommands, WriteTextPassesTheTextAndTheLayersAnswer) {
  // Holds a two-byte and a three-byte UTF-8 sequence, so a change of encoding on the way would
  // show.
  auto done = call("clipboard_write_text", {{"text", "h\xc3\xa9llo \xe2\x9c\x93"}});
  ASSERT_TRUE(done.ok) << done.error();
  EXPECT_TRUE(done.value.is_null());
  ASSERT_EQ(clipboard.written.size(), 1u);
  EXPECT_EQ(clipboard.written[0], "h\xc3\xa9llo \xe2\x9c\x93");

  clipboard.write_outcome = std::unexpected(std::string(kClipboardNotSupported));
  auto refused = call("clipboard_write_text", {{"text", "x"}});
  EXPECT_EQ(refused.error(), kClipboardNotSupported);
  EXPECT_FALSE(call("clipboard_write_text", json::object()).ok) << "the text is required";
}

TEST_F(ClipboardCommands, ReadTextAnswersTheTextOrNull) {
  struct Row {
    const char* why;
    std::expected<std::optional<std::string>, std::string> text;
    json value;
    std::string error;
  } rows[] = {
      {"the text as it is", std::optional<std::string>("line one\nh\xc3\xa9llo"), "line one\nh\xc3\xa9llo", ""},
      {"no text (empty, or an image only) is null", std::optional<std::string>(), nullptr, ""},
      {"the layer's error text passes through", std::unexpected(std::string(kClipboardOccupied)), nullptr,
       std::string(kClipboardOccupied)},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.why);
    clipboard.text = row.text;
    auto answer = call("clipboard_read_text");
    // An empty error text in the row doubles as the mark for an expected success.
    EXPECT_EQ(answer.ok, row.error.empty());
    if (answer.ok) EXPECT_EQ(answer.value, row.value);
    else EXPECT_EQ(answer.error(), row.error);
  }
}

TEST(ClipboardWithoutDisplay, EveryCommandSaysTheClipboardIsNotSupported) {
  testing::CallHarness harness;
  CommandTable table{{clipboard_commands()}};
  EXPECT_EQ(harness.call(table, "clipboard_image")->error(), kClipboardNotSupported);
  EXPECT_EQ(harness.call(table, "clipboard_read_text")->error(), kClipboardNotSupported);
  // The required text is given, so the error can only come from the absent clipboard.
  EXPECT_EQ(harness.call(table, "clipboard_write_text", json{{"text", "x"}})->error(), kClipboardNotSupported);
}

TEST(CapturePixels, TheBufferMustHoldEveryPixel) {
  testing::ScratchDir scratch;
  AppPaths paths;
  paths.data_dir = scratch.path();
  // Six pixels of four bytes. A 3 by 2 image needs all 24, so 23 is too short; 2 by 2 needs 16 and
  // leaves 8 unused. For the largest size, 32-bit arithmetic would wrap the pixel count to 1 and
  // ask for just 4 bytes, which this buffer has.
  std::vector<std::uint8_t> six_pixels(24, 255);
  struct Row {
    const char* why;
    std::uint32_t w, h;
    std::size_t bytes;
    bool ok;
  } rows[] = {
      {"exact", 3, 2, 24, true},
      {"longer: the rest is ignored", 2, 2, 24, true},
      {"one byte short", 3, 2, 23, false},
      {"a size whose byte count overflows", 0xffffffffu, 0xffffffffu, 24, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // first() requires a count no larger than the span, so a row may not claim more than 24 bytes.
    auto capture = capture_pixels(paths, row.w, row.h, std::span(six_pixels).first(row.bytes));
    EXPECT_EQ(capture.has_value(), row.ok);
    if (!row.ok) EXPECT_EQ(capture.error(), kMalformedPixelBuffer);
    else EXPECT_EQ(capture->width, row.w);
  }
}

}  // namespace
}  // namespace screenshot
}  // namespace zarn
