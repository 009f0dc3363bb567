// The GTK clipboard on a real X display (an Xvfb of the test's own), with a
// helper process as the other program: images it offers become captures,
// its text is read (none from an image or no owner), text we write is read
// back by it, an empty or text-only clipboard gives no image, and
// overlapping calls all finish. The test thread runs the GLib
// main context, as the window's main thread does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "screenshot/DataUrl.hpp"
#include "screenshot/Servers.hpp"
#include "framework/gtk/ClipboardGtk.hpp"
#include "screenshot/ClipboardCapture.hpp"
#include "support/PumpUntil.hpp"
#include "support/ScratchDir.hpp"

namespace zarn::screenshot {
namespace {

using zarn::testing::pump_until;

template <class T>
T await(std::future<T>& future) {
  EXPECT_TRUE(pump_until([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return future.get();
}

// A helper (the clipboard peer unless the first argument is a program's
// path), started with a pipe on each of its standard input and output.
class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    if (args.empty() || args[0].find('/') == std::string::npos) args.insert(args.begin(), ZARN_CLIPBOARD_PEER);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Peer() {
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  // Everything it prints until it has printed `until` or closed its output;
  // the GLib context keeps running meanwhile, so our clipboard can answer it.
  std::string read(const std::string& until = {}) {
    std::string text;
    pump_until([&] {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return false;
      char buffer[256];
      ssize_t n = ::read(stdout_, buffer, sizeof buffer);
      if (n <= 0) return true;
      text.append(buffer, static_cast<std::size_t>(n));
      return !until.empty() && text.find(until) != std::string::npos;
    });
    return text;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
};

class GtkClipboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testing::Xvfb("640x480x24");
    setenv("DISPLAY", server_->name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    gtk_ok_ = gtk_init_check(nullptr, nullptr);
  }
  static void TearDownTestSuite() { delete server_; }
  void SetUp() override {
    ASSERT_TRUE(gtk_ok_) << "no display for GTK";
    paths.data_dir = scratch.path() / "data";
  }
  std::future<std::expected<std::optional<Capture>, std::string>> read_image() {
    return std::async(std::launch::async, [this] { return capture_clipboard_image(paths, &clipboard); });
  }
  std::future<std::expected<std::optional<std::string>, std::string>> read_text() {
    return std::async(std::launch::async, [this] { return get_clipboard_text(&clipboard); });
  }
  std::future<std::expected<void, std::string>> write(std::string text) {
    return std::async(std::launch::async, [this, text] { return put_clipboard_text(&clipboard, text); });
  }

  static testing::Xvfb* server_;
  static bool gtk_ok_;
  testing::ScratchDir scratch;
  AppPaths paths;
  framework::ClipboardGtk clipboard{nullptr};
};
testing::Xvfb* GtkClipboard::server_ = nullptr;
bool GtkClipboard::gtk_ok_ = false;

TEST_F(GtkClipboard, NoImageOnAnEmptyOrTextOnlyClipboard) {
  auto empty = read_image();
  auto answer = await(empty);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_FALSE(answer->has_value()) << "a fresh display has no clipboard owner";

  Peer text({"text", "only words"});
  ASSERT_EQ(text.read("ready\n"), "ready\n");
  auto words = read_image();
  answer = await(words);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_FALSE(answer->has_value());
}

TEST_F(GtkClipboard, AnImageOfAnotherProgramBecomesACapture) {
  Peer peer({"image", "1500", "3"});
  ASSERT_EQ(peer.read("ready\n"), "ready\n");
  auto future = read_image();
  auto answer = await(future);
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_TRUE(answer->has_value());
  const Capture& capture = **answer;
  EXPECT_EQ(capture.width, 1500u);
  EXPECT_EQ(capture.height, 3u);
  EXPECT_EQ(std::filesystem::path(capture.path).parent_path(), scratch.path() / "data" / "captures");
  auto saved = decode_png_file(capture.path);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->pixel(1499, 2)[0], 0x33);
  EXPECT_EQ(saved->pixel(1499, 2)[2], 0xcc);
  auto preview = testing::decode_data_url(capture.data_url);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width, 1440u);
  EXPECT_EQ(preview->height, 2u);
}

TEST_F(GtkClipboard, TheTextOfAnotherProgramIsRead) {
  auto read = [&] {
    auto future = read_text();
    return await(future);
  };
  {
    SCOPED_TRACE("its text, lines and all");
    Peer peer({"text", "h\xc3\xa9llo \xe2\x9c\x93\nsecond line"});
    ASSERT_EQ(peer.read("ready\n"), "ready\n");
    auto answer = read();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->value_or("(none)"), "h\xc3\xa9llo \xe2\x9c\x93\nsecond line");
  }
  {
    Peer peer({"image", "4", "4"});
    ASSERT_EQ(peer.read("ready\n"), "ready\n");
    SCOPED_TRACE("an image only: no text");
    auto answer = read();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_FALSE(answer->has_value());
  }
  SCOPED_TRACE("the owner has gone: no text");
  auto answer = read();
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_FALSE(answer->has_value());
}

TEST_F(GtkClipboard, TextWeWriteIsReadByAnotherProgram) {
  const std::string text = "h\xc3\xa9llo \xe2\x9c\x93";
  auto future = write(text);
  auto done = await(future);
  ASSERT_TRUE(done) << done.error();
  Peer reader({"read-text"});
  EXPECT_EQ(reader.read(), text);
}

TEST_F(GtkClipboard, TenOverlappingCallsAllFinish) {
  Peer peer({"image", "20", "10"});
  ASSERT_EQ(peer.read("ready\n"), "ready\n");
  std::vector<std::future<std::expected<std::optional<Capture>, std::string>>> reads;
  for (int i = 0; i < 10; ++i) reads.push_back(read_image());
  for (auto& future : reads) {
    auto answer = await(future);
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->width, 20u);
  }
  std::vector<std::future<std::expected<void, std::string>>> writes;
  for (int i = 0; i < 10; ++i) writes.push_back(write("text " + std::to_string(i)));
  for (auto& future : writes) EXPECT_TRUE(await(future));
}

TEST_F(GtkClipboard, OwnedTextGoesToTheClipboardManagerAtExitWithinABound) {
  auto elapsed_ms = [](auto start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  {
    SCOPED_TRACE("no manager: nothing to wait for");
    auto future = write("before any manager");
    ASSERT_TRUE(await(future));
    // A bound far beyond any slow machine: returning well inside it means
    // the store did not wait for it.
    auto start = std::chrono::steady_clock::now();
    clipboard.store_for_exit(60000);
    EXPECT_LT(elapsed_ms(start), 30000);
  }
  {
    SCOPED_TRACE("a manager that saves the text keeps it after we let go");
    Peer manager({ZARN_CLIPBOARD_MANAGER});
    ASSERT_EQ(manager.read("ready\n"), "ready\n");
    auto future = write("kept \xe2\x9c\x93");
    ASSERT_TRUE(await(future));
    clipboard.store_for_exit(5000);
    EXPECT_EQ(manager.read("saved\n"), "saved\n");
    // The manager has taken the clipboard over, as it does when we exit.
    EXPECT_TRUE(pump_until([] {
      GdkWindow* owner = gdk_selection_owner_get(GDK_SELECTION_CLIPBOARD);
      return owner && gdk_window_get_window_type(owner) == GDK_WINDOW_FOREIGN;
    }));
    Peer reader({"read-text"});
    EXPECT_EQ(reader.read(), "kept \xe2\x9c\x93");
  }
  {
    SCOPED_TRACE("a manager that never answers holds the exit only for the bound");
    Peer manager({ZARN_CLIPBOARD_MANAGER, "silent"});
    ASSERT_EQ(manager.read("ready\n"), "ready\n");
    auto future = write("unsaved");
    ASSERT_TRUE(await(future));
    // A store that ignored the bound would wait out the toolkit's own ten
    // seconds; ours ends well before, with room for a loaded machine.
    auto start = std::chrono::steady_clock::now();
    clipboard.store_for_exit(800);
    EXPECT_LT(elapsed_ms(start), 6000);
  }
}

}  // namespace
}  // namespace zarn::screenshot
