// Which extension a main-view download is credited to, from the address the
// engine gives: only a blob its own origin made, of an installed, valid
// extension that asks for "downloads" and has an origin of its own.
#include <gtest/gtest.h>

#include "ExtensionFixtures.hpp"
#include "extensions/ExtensionDownloads.hpp"
#include "support/ScratchDir.hpp"

namespace zarn::extensions {
namespace {

namespace fs = std::filesystem;
using testing::make_extension;
using testing::write_file;

// Installs four extensions in a scratch data folder and asks downloading_extension which one each
// address belongs to. write_manifest replaces the manifest that make_extension has just written,
// since opening the file for output truncates it, and takes the permissions as raw JSON text. The
// harness is given the same data folder, so the folders written first are the ones a lookup can
// find. One address earns an id; the other rows expect an empty string.
void write_manifest(const fs::path& dir, const std::string& id, const std::string& permissions) {
  write_file(dir / "extension.json", R"({"id":")" + id +
                                         R"(","name":"N","version":"1.0.0","entry":"index.html","permissions":)" +
                                         permissions + "}");
}

TEST(DownloadingExtension, CreditsOnlyABlobOfAnExtensionThatMaySaveFiles) {
  testing::ScratchDir scratch;
  fs::path root = scratch / "data/extensions";
  // Three ids vary the two permissions: saver has both, opaque lacks embeds and so has no origin
  // of its own, and plain lacks downloads.
  write_manifest(make_extension(root, "saver", "com.x.Saver"), "com.x.Saver", R"(["downloads","embeds"])");
  write_manifest(make_extension(root, "opaque", "com.x.opaque"), "com.x.opaque", R"(["downloads"])");
  write_manifest(make_extension(root, "plain", "com.x.plain"), "com.x.plain", R"(["embeds"])");
  // Asks for downloads but leaves out version and entry, which makes it invalid.
  auto broken = make_extension(root, "broken", "com.x.broken");
  write_file(broken / "extension.json", R"({"id":"com.x.broken","name":"B","permissions":["downloads"]})");
  testing::ExtensionHarness harness{AppPaths{scratch / "data", std::nullopt, std::nullopt, std::nullopt, scratch.path()}};

  const struct {
    const char* why;
    // %53 is S, the one letter of com.x.Saver that its host must escape; %73 is s, so that row
    // names com.x.saver, and %65 needlessly escapes e.
    const char* uri;
    const char* credited;
  } rows[] = {
      {"a blob of its own origin", "blob:zarnext://com.x.%53aver/7f0c-11", "com.x.Saver"},
      {"an extension without the permission", "blob:zarnext://com.x.plain/7f0c-11", ""},
      {"the host written another way (the origin of another id)", "blob:zarnext://com.x.saver/7f0c-11", ""},
      {"an upper-case escape in lower case", "blob:zarnext://com.x.%73aver/7f0c-11", ""},
      {"a letter escaped that needs none", "blob:zarnext://com.x.%53av%65r/7f0c-11", ""},
      {"an extension whose pages have no origin of their own", "blob:zarnext://com.x.opaque/7f0c-11", ""},
      {"an invalid extension", "blob:zarnext://com.x.broken/7f0c-11", ""},
      {"an extension not installed", "blob:zarnext://com.x.gone/7f0c-11", ""},
      {"a blob of an opaque origin", "blob:null/7f0c-11", ""},
      {"a blob of the interface", "blob:zarn-app://localhost/7f0c-11", ""},
      {"a data address", "data:text/plain,hello", ""},
      {"a file the address names", "zarnext://com.x.%53aver/com.x.Saver/index.html", ""},
      {"a web address", "https://example.com/com.x.Saver", ""},
      {"a blob with no path", "blob:zarnext://com.x.%53aver", ""},
      {"an empty host", "blob:zarnext:///7f0c-11", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(downloading_extension(harness.app(), row.uri), row.credited) << row.why;
}

}  // namespace
}  // namespace zarn::extensions
