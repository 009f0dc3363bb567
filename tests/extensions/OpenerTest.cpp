// `open_extensions_dir` through the real desktop opener: the test registers
// a stand-in file manager (a script that writes the folder it was given to a
// marker file) as the default handler of folders in scratch XDG folders, set
// before anything in this process asks for the default handler.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "ExtensionFixtures.hpp"
#include "support/CallHarness.hpp"
#include "support/Eventually.hpp"
#include "support/ScratchDir.hpp"
#include "extensions/ExtensionCommands.hpp"

namespace zarn {
namespace {

namespace fs = std::filesystem;

testing::ScratchDir& desktop() {
  static testing::ScratchDir dir;
  return dir;
}

class FakeDesktop : public ::testing::Environment {
 public:
  void SetUp() override {
    auto& root = desktop();
    auto script = root / "bin/fake-files";
    testing::write_file(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (root / "opened.tmp").string() + "\"\nmv \"" +
                                    (root / "opened.tmp").string() + "\" \"" + (root / "opened").string() + "\"\n");
    ::chmod(script.c_str(), 0755);
    testing::write_file(root / "share/applications/fake-files.desktop",
                        "[Desktop Entry]\nType=Application\nName=Fake Files\nExec=" + script.string() +
                            " %u\nMimeType=inode/directory;\n");
    testing::write_file(root / "config/mimeapps.list", "[Default Applications]\ninode/directory=fake-files.desktop\n");
    ::setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root / "share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root / "config").c_str(), 1);
  }
};

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new FakeDesktop);

TEST(OpenExtensionsDir, TheDesktopHandlerReceivesTheUserRoot) {
  testing::ScratchDir scratch;
  testing::CallHarness harness{AppPaths{scratch / "data", std::nullopt, std::nullopt, std::nullopt, scratch.path()}};
  CommandTable table{{extension_commands()}};
  auto answer = harness.call(table, "open_extensions_dir");
  ASSERT_TRUE(answer && answer->ok) << answer->error();
  EXPECT_EQ(answer->value, nullptr);
  EXPECT_TRUE(fs::is_directory(scratch / "data/extensions")) << "the folder is made before it is opened";

  // The handler runs as its own process; wait for its marker.
  auto marker = desktop() / "opened";
  ASSERT_TRUE(testing::eventually([&] { return fs::exists(marker); }, std::chrono::seconds(20)))
      << "the stand-in file manager never ran";
  auto opened = testing::read_file(marker);
  EXPECT_EQ(opened, (scratch / "data/extensions").string()) << "a local folder reaches the handler as its path";
}

}  // namespace
}  // namespace zarn
