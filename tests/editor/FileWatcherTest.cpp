// Following the open files on disk through the real command and the file
// monitors: each way another program changes a watched file is told once it
// is done, with the path the page gave; a file no longer watched is not.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "editor/EditorCommands.hpp"
#include "editor/EditorTree.hpp"
#include "editor/FileWatcher.hpp"
#include "support/CallHarness.hpp"

namespace zarn::testing {
namespace {

namespace fs = std::filesystem;

class FileWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.app().events().listen(editor::kFileChangedEvent, [this](const json& payload) {
      told.push_back(payload["path"].get<std::string>());
    });
  }
  void watch(std::vector<std::string> paths) {
    auto answer = harness.call(table, "editor_watch_files", json{{"paths", paths}});
    ASSERT_TRUE(answer && answer->ok) << (answer ? answer->error() : "not routed");
  }
  // Runs the monitors' loop until `path` is told (or ten seconds pass).
  bool told_of(const std::string& path) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      harness.main().run_pending();
      if (std::find(told.begin(), told.end(), path) != told.end()) return true;
      g_usleep(5000);
    }
    return false;
  }

  CallHarness harness;
  CommandTable table{{editor_commands()}};
  std::vector<std::string> told;
};

TEST_F(FileWatcherTest, EachChangeOfAWatchedFileIsTold) {
  struct Row {
    const char* why;
    std::function<void(const EditorTree&)> change;
  } rows[] = {
      {"written in place", [](auto& t) { put(t / "a", "alpha\nagent\n"); }},
      {"replaced by a rename", [](auto& t) {
         put(t / ".a.new", "renamed\n");
         fs::rename(t / ".a.new", t / "a");
       }},
      {"deleted", [](auto& t) { fs::remove(t / "a"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EditorTree tree;
    watch({tree / "a"});
    told.clear();
    row.change(tree);
    EXPECT_TRUE(told_of(tree / "a"));
  }
}

TEST_F(FileWatcherTest, OnlyTheWatchedFilesAreTold) {
  EditorTree tree;
  watch({tree / "a", tree / "B"});
  watch({tree / "B"});  // "a" is closed
  put(tree / "a", "changed\n");
  put(tree / "C", "never watched\n");
  put(tree / "B", "changed\n");  // anything told for "a" or "C" comes before this one
  ASSERT_TRUE(told_of(tree / "B"));
  for (const auto& path : told) EXPECT_EQ(path, tree / "B");
}

}  // namespace
}  // namespace zarn::testing
