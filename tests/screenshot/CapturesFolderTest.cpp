// Capture files on disk, through the real commands: saving in the data
// folder and in the private temporary fallback, crops of saved captures, and
// deletion that never reaches outside the captures folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <fstream>
#include <regex>

#include "screenshot/CapturesFolder.hpp"
#include "screenshot/PngCodec.hpp"
#include "support/CallHarness.hpp"
#include "support/ScratchDir.hpp"
#include "screenshot/ScreenshotCommands.hpp"

namespace zarn {
namespace screenshot {
namespace {

namespace fs = std::filesystem;

// Saves, crops and discards captures against a real file system. The SaveCapture tests call
// save_capture directly, with paths that do or do not name a data folder. The CaptureCommands
// tests send JSON arguments through the command table, then look at both the answer and the files
// left behind. Images come from gradient(), whose red is the column and green the row, so one
// pixel of a crop tells where it was cut from, as long as coordinates stay below 256.
RgbaImage gradient(std::uint32_t w, std::uint32_t h) {
  RgbaImage image(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = image.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 7;
      p[3] = 255;
    }
  return image;
}

// Only names the folders and creates nothing, so save_capture has to make them. The temporary
// folder is set as well, which lets a test check that it stays unused.
AppPaths with_data(const fs::path& root) {
  AppPaths paths;
  paths.data_dir = root / "data";
  paths.temp_dir = root / "tmp";
  return paths;
}

// Leaving data_dir at its default is what sends save_capture to the temporary folder.
AppPaths without_data(const fs::path& root) {
  AppPaths paths;
  paths.temp_dir = root / "tmp";
  return paths;
}

// lstat does not follow links, so a link reports its own mode and not its target's. The mask drops
// the file type but keeps the setuid, setgid and sticky bits, so comparing with 0700 is exact. If
// lstat fails, the zeroed struct gives 0, which matches neither expected mode.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(SaveCapture, WritesANewCompletePngInTheDataFolder) {
  testing::ScratchDir scratch;
  AppPaths paths = with_data(scratch.path());
  auto first = save_capture(paths, gradient(20, 10));
  auto second = save_capture(paths, gradient(20, 10));
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  // Equal pixels must still give two files: the name may not depend on the content alone.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(fs::path(*first).parent_path(), scratch.path() / "data" / "captures");
  // The name carries a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a
  // or b.
  EXPECT_TRUE(std::regex_match(fs::path(*first).filename().string(),
                               std::regex("shot-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png")));
  auto back = decode_png_file(*first);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->pixels, gradient(20, 10).pixels);
  // Only the two finished files: no partial file is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path() / "data" / "captures"), fs::directory_iterator()), 2);
  // With a data folder at hand the fallback folder must not even be created.
  EXPECT_FALSE(fs::exists(paths.temp_dir / fmt::format("zarn-captures-{}", geteuid())));
}

TEST(SaveCapture, TemporaryFallbackIsAPrivateFolderOfThisUser) {
  testing::ScratchDir scratch;
  AppPaths paths = without_data(scratch.path());
  const fs::path folder = paths.temp_dir / fmt::format("zarn-captures-{}", geteuid());
  auto saved = save_capture(paths, gradient(3, 3));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(fs::path(*saved).parent_path(), folder);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(*saved), 0600u);

  // The next save meets an existing folder that has the right owner but the wrong mode. It must
  // tighten the mode and go on, where a wrong owner or a wrong file type is refused.
  chmod(folder.c_str(), 0777);
  ASSERT_TRUE(save_capture(paths, gradient(3, 3)));
  EXPECT_EQ(mode_of(folder), 0700u) << "a folder left open is closed again";
}

TEST(SaveCapture, TemporaryFallbackRefusesAFolderMadeByAnother) {
  struct Row {
    const char* why;
    // Puts an obstacle where the fallback folder belongs. It returns void because gtest's ASSERT
    // macros need that in the function that uses them.
    void (*plant)(const fs::path& folder, const fs::path& elsewhere);
  } rows[] = {
      {"a link to another folder",
       [](const fs::path& folder, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, folder); }},
      {"a folder of another user",
       [](const fs::path& folder, const fs::path&) {
         fs::create_directory(folder);
         // Giving a folder away needs the privilege to change owners, which an ordinary user lacks
         // on Linux, so this row needs a test run as root.
         ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
       }},
      {"a file", [](const fs::path& folder, const fs::path&) { std::ofstream(folder) << "x"; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    testing::ScratchDir scratch;
    AppPaths paths = without_data(scratch.path());
    // The plant functions create only the last path component, so its parent has to exist first.
    fs::create_directories(paths.temp_dir);
    const fs::path folder = paths.temp_dir / fmt::format("zarn-captures-{}", geteuid());
    fs::create_directory(scratch / "elsewhere");
    row.plant(folder, scratch / "elsewhere");
    auto saved = save_capture(paths, gradient(3, 3));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "captures folder " + folder.string() + " is not a private folder of this user");
    // For the link row this shows that nothing was written through the link before the refusal.
    EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));
  }
}

// Gives a test its own data folder and a command table holding just the screenshot commands.
// call() dereferences the harness's result, so it is meant for commands that do give an answer.
class CaptureCommands : public ::testing::Test {
 protected:
  CaptureCommands() : harness(with_data(scratch.path())) {}
  testing::Answer call(const std::string& name, json args) { return *harness.call(table, name, std::move(args)); }
  fs::path captures() const { return scratch.path() / "data" / "captures"; }

  // Must stay declared before harness: members are initialised in declaration order, and the
  // harness is built from scratch.path().
  testing::ScratchDir scratch;
  testing::CallHarness harness;
  CommandTable table{{screenshot_commands()}};
};

TEST_F(CaptureCommands, CropSavesANewCaptureOfTheClampedRectangle) {
  // The source is 40 by 30. In the rows below, x, y, w, h is the request and cx, cy, cw, ch the
  // rectangle expected after clamping. An x of 99 is pulled back to column 39, which leaves one
  // column, so the width of 5 becomes 1. A y of 20 leaves 10 rows, so a height of 1000 becomes 10.
  // A zero width is raised to 1.
  auto source = *save_capture(harness.app().paths(), gradient(40, 30));
  struct Row {
    const char* why;
    std::uint32_t x, y, w, h;
    std::uint32_t cx, cy, cw, ch;
  } rows[] = {
      {"inside", 5, 6, 10, 4, 5, 6, 10, 4},
      {"x beyond the width", 99, 0, 5, 5, 39, 0, 1, 5},
      {"zero width", 5, 5, 0, 3, 5, 5, 1, 3},
      {"oversized height", 0, 20, 2, 1000, 0, 20, 2, 10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = call("screenshot_crop", {{"path", source}, {"x", row.x}, {"y", row.y}, {"w", row.w}, {"h", row.h}});
    ASSERT_TRUE(answer.ok) << answer.error();
    EXPECT_EQ(answer.value["width"], row.cw);
    EXPECT_EQ(answer.value["height"], row.ch);
    EXPECT_NE(answer.value["path"], source);
    // rfind with position 0 looks only at the start, so a result of 0 means the URL begins with
    // this prefix.
    EXPECT_EQ(answer.value["data_url"].get<std::string>().rfind("data:image/png;base64,", 0), 0u);
    auto crop = decode_png_file(answer.value["path"].get<std::string>());
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixel(0, 0)[0], row.cx) << "red holds the source column";
    EXPECT_EQ(crop->pixel(0, 0)[1], row.cy) << "green holds the source row";
  }
  EXPECT_TRUE(fs::exists(source)) << "the source stays";
}

TEST_F(CaptureCommands, CropOfAMissingOrBrokenFileIsTheCodecsText) {
  std::ofstream(scratch / "broken.png") << "not an image";
  auto missing = call("screenshot_crop", {{"path", (scratch / "none.png").string()}, {"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}});
  ASSERT_FALSE(missing.ok);
  // The tail is the system's own text for a file that does not exist.
  EXPECT_EQ(missing.error(), "could not open " + (scratch / "none.png").string() + ": No such file or directory");
  auto broken = call("screenshot_crop", {{"path", (scratch / "broken.png").string()}, {"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}});
  ASSERT_FALSE(broken.ok);
  EXPECT_EQ(broken.error(), (scratch / "broken.png").string() + " is not a PNG image");
}

TEST_F(CaptureCommands, DiscardDeletesOnlyInsideTheCapturesFolder) {
  auto shot = *save_capture(harness.app().paths(), gradient(2, 2));
  // The folder must exist for the path "sub/.." in the last row to resolve.
  fs::create_directories(captures() / "sub");
  // Its path begins with the same characters as the captures folder, so a plain string prefix
  // comparison would wrongly take it for the inside.
  fs::create_directories(scratch / "data" / "captures2");
  std::ofstream(scratch / "outside.png") << "x";
  std::ofstream(scratch / "data" / "captures2" / "x.png") << "x";
  // The link itself sits inside the folder but its target does not, so a check of the unresolved
  // path would accept it.
  fs::create_symlink(scratch / "outside.png", captures() / "link.png");
  std::ofstream(captures() / "dotted.png") << "x";

  // Rows run in order and share the files: "the same again" fails only because the row before it
  // deleted the capture.
  struct Row {
    const char* why;
    std::string path;
    const char* error;  // null: deleted
  } rows[] = {
      {"a capture", shot, nullptr},
      {"the same again", shot, "No such file or directory"},
      {"the folder itself", captures().string(), "refusing to delete outside captures dir: {}"},
      {"the folder with a trailing slash", captures().string() + "/", "refusing to delete outside captures dir: {}"},
      {"a file outside", (scratch / "outside.png").string(), "refusing to delete outside captures dir: {}"},
      {"a link inside pointing out", (captures() / "link.png").string(), "refusing to delete outside captures dir: {}"},
      {"a sibling folder sharing the prefix", (scratch / "data" / "captures2" / "x.png").string(),
       "refusing to delete outside captures dir: {}"},
      {"dot-dot segments that stay inside", (captures() / "sub" / ".." / "dotted.png").string(), nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = call("capture_discard", {{"path", row.path}});
    if (!row.error) {
      EXPECT_TRUE(answer.ok) << answer.error();
      EXPECT_TRUE(answer.value.is_null());
      EXPECT_FALSE(fs::exists(row.path));
    } else {
      ASSERT_FALSE(answer.ok);
      // The error text is a run-time format string. Where it has a placeholder, the path is
      // expected back exactly as it was passed, unresolved; a text without one ignores the
      // argument.
      EXPECT_EQ(answer.error(), fmt::format(fmt::runtime(row.error), row.path));
    }
  }
  // Looks at the files themselves, since an answer could report a refusal after the deletion had
  // happened.
  EXPECT_TRUE(fs::exists(scratch / "outside.png"));
  EXPECT_TRUE(fs::exists(scratch / "data" / "captures2" / "x.png"));
  EXPECT_TRUE(fs::is_symlink(captures() / "link.png"));
}

TEST_F(CaptureCommands, ArgumentsAreCheckedBeforeAnythingRuns) {
  // The message must name the argument x. A complaint about opening the file would mean that the
  // work had started before the arguments were checked.
  auto negative = call("screenshot_crop", {{"path", "x"}, {"x", -1}, {"y", 0}, {"w", 1}, {"h", 1}});
  EXPECT_FALSE(negative.ok);
  EXPECT_NE(negative.error().find("invalid args `x`"), std::string::npos) << negative.error();
  EXPECT_FALSE(fs::exists(captures()));
}

}  // namespace
}  // namespace screenshot
}  // namespace zarn
