// The browser-pane commands over a stand-in host, through the real
// dispatcher: creation once per pane, the race rule, placement and hiding,
// navigation and history, which URLs are refused, the clamping of page numbers, and
// the log lines (with query strings left out).
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "framework/core/Log.hpp"
#include "support/CallHarness.hpp"
#include "webview/PaneGeometry.hpp"
#include "webview/WebviewCommands.hpp"

namespace zarn {
namespace webview {
namespace {

// The WebPanes tests send JSON commands through the CallHarness and the webview command table,
// then check the answer, the state left in FakeHost or the lines held by CapturedLog. FakeHost
// keeps one View per label, which is "web-" plus the pane id, and records calls instead of opening
// browser views. Its failure fields make add_child or navigate fail on demand. Most commands act
// on a pane that web_ensure has created, so a test usually ensures one first. The last test calls
// format_number directly, without the fixture.
struct View {
  ChildViewRect rect;
  bool visible = true;
  std::string url;
  std::vector<std::string> scripts;
  int reloads = 0;
};

// Operations on an existing view use views.at(label), which throws std::out_of_range for an
// unknown label, so a command has to establish that the pane exists before it calls them.
class FakeHost final : public ChildViewHost {
 public:
  std::map<std::string, View> views;
  // Counts attempts, not successes: it rises before the failure checks, so zero proves add_child
  // was not called at all.
  int adds = 0;
  std::string add_failure;       // non-empty: add_child fails with it
  bool race_on_add = false;      // ... after another call created the view
  // While non-empty, navigate returns this text and leaves the view's url as it was.
  std::string navigate_failure;

  bool exists(const std::string& label) const override { return views.contains(label); }
  std::expected<void, std::string> add_child(const std::string& window, const std::string& label,
                                             const std::string& url, const ChildViewRect& rect) override {
    ++adds;
    // The view goes in before the failure checks, so the caller gets an error although the label
    // now exists. Even with an empty add_failure, the duplicate check below would refuse the call.
    if (race_on_add) views[label] = View{rect, true, url, {}, 0};
    if (!add_failure.empty()) return std::unexpected(add_failure);
    if (window != "main") return std::unexpected("no window " + window);
    if (views.contains(label)) return std::unexpected("a web view labelled " + label + " exists");
    views[label] = View{rect, true, url, {}, 0};
    return {};
  }
  std::expected<void, std::string> navigate(const std::string& label, const std::string& url) override {
    if (!navigate_failure.empty()) return std::unexpected(navigate_failure);
    views.at(label).url = url;
    return {};
  }
  std::expected<void, std::string> run_script(const std::string& label, const std::string& script) override {
    views.at(label).scripts.push_back(script);
    return {};
  }
  std::expected<void, std::string> reload(const std::string& label) override {
    ++views.at(label).reloads;
    return {};
  }
  std::expected<std::string, std::string> url(const std::string& label) const override { return views.at(label).url; }
  std::expected<void, std::string> set_position(const std::string& label, double x, double y) override {
    views.at(label).rect.x = x;
    views.at(label).rect.y = y;
    return {};
  }
  std::expected<void, std::string> set_size(const std::string& label, double w, double h) override {
    views.at(label).rect.width = w;
    views.at(label).rect.height = h;
    return {};
  }
  std::expected<void, std::string> show(const std::string& label) override {
    views.at(label).visible = true;
    return {};
  }
  std::expected<void, std::string> hide(const std::string& label) override {
    views.at(label).visible = false;
    return {};
  }
  std::expected<void, std::string> close(const std::string& label) override {
    views.erase(label);
    return {};
  }
};

class CapturedLog final : public log::Backend {
 public:
  bool enabled(log::Level, std::string_view) const override { return true; }
  // Levels other than Error are all written as INFO, so an expected INFO line does not pin down
  // the exact level.
  void write(log::Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(level == log::Level::Error ? "ERROR " : "INFO ") + std::string(target) + " " +
                     std::string(message));
  }
  // Hands over the collected lines and leaves the list empty, so a check sees only what was logged
  // since the previous take.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class WebPanes : public ::testing::Test {
 protected:
  void SetUp() override {
    log::install(captured);
    harness.app().set_child_views(&host);
  }
  void TearDown() override { log::install(nullptr); }
  testing::Answer call(const std::string& name, json args) { return *harness.call(table, name, std::move(args)); }
  testing::Answer ensure(const std::string& id, const std::string& url, double x = 10, double y = 20, double w = 300,
                         double h = 200) {
    return call("web_ensure", {{"id", id}, {"url", url}, {"x", x}, {"y", y}, {"width", w}, {"height", h}});
  }
  testing::Answer bounds(const std::string& id, double x, double y, double w, double h, bool visible) {
    return call("web_bounds", {{"id", id}, {"x", x}, {"y", y}, {"width", w}, {"height", h}, {"visible", visible}});
  }

  std::shared_ptr<CapturedLog> captured = std::make_shared<CapturedLog>();
  // Declared before harness and therefore destroyed after it, because SetUp gives the app inside
  // harness a pointer to this host.
  FakeHost host;
  testing::CallHarness harness;
  CommandTable table{{webview_commands()}};
};

TEST_F(WebPanes, EnsureCreatesOncePerPaneAndLogs) {
  // The zero size serves two checks: the view gets 1x1, while the log line reports the requested
  // 0x0. Likewise the view receives the full URL, but the log drops everything from the question
  // mark on.
  auto first = ensure("a", "https://example.test/path?token=secret#frag", 10, 20.5, 0, 0);
  ASSERT_TRUE(first.ok) << first.error();
  EXPECT_TRUE(first.value.is_null());
  ASSERT_TRUE(host.views.contains("web-a"));
  const View& view = host.views["web-a"];
  EXPECT_EQ(view.rect.width, 1) << "a zero size becomes one pixel";
  EXPECT_EQ(view.rect.height, 1);
  EXPECT_EQ(view.rect.y, 20.5);
  EXPECT_EQ(view.url, "https://example.test/path?token=secret#frag") << "navigated after creation on about:blank";
  EXPECT_EQ(captured->take(), (std::vector<std::string>{
                                  "INFO zarnholt::web ensure web-a url=https://example.test/path @ 10,20.5 0x0",
                                  "INFO zarnholt::web ensure ok web-a, navigating"}));

  // Same pane id with another URL: the answer is still ok, but add_child is not called again and
  // the first URL stays. The take() above emptied the log, so the last check covers this call
  // alone.
  auto second = ensure("a", "https://other.test/");
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(host.adds, 1);
  EXPECT_EQ(host.views["web-a"].url, "https://example.test/path?token=secret#frag");
  EXPECT_TRUE(captured->take().empty()) << "an existing pane logs nothing";
}

TEST_F(WebPanes, EnsureWithoutAUsableUrlStaysOnAboutBlank) {
  for (const char* url : {"example.com", "", "not a url", "http://"}) {
    SCOPED_TRACE(url);
    // A separate id per URL makes every round create its own pane; with a shared id, the later
    // rounds would find the first pane and never look at their URL.
    std::string id = std::string("p") + url;
    auto answer = ensure(id, url);
    EXPECT_TRUE(answer.ok) << answer.error();
    // If the pane were missing, operator[] would insert a View with an empty url, which still
    // fails this comparison.
    EXPECT_EQ(host.views["web-" + id].url, "about:blank");
    EXPECT_EQ(call("web_url", {{"id", id}}).value, "about:blank");
  }
}

// An add_child error counts as failure only when the pane does not exist afterwards. In the first
// half nothing was created, so the host's text comes back as the error; in the second the view is
// there, and the same error ends up in an INFO line.
TEST_F(WebPanes, EnsureFailureAndTheRaceRule) {
  host.add_failure = "the window is closing";
  auto failed = ensure("x", "https://a.test/");
  ASSERT_FALSE(failed.ok);
  EXPECT_EQ(failed.error(), "the window is closing");
  EXPECT_EQ(captured->take().back(), "ERROR zarnholt::web add_child failed for web-x: the window is closing");

  // add_failure is still set from the first half, which is why its text appears in the log line
  // expected below.
  host.race_on_add = true;
  auto raced = ensure("y", "https://a.test/");
  EXPECT_TRUE(raced.ok) << raced.error();
  EXPECT_EQ(captured->take().back(), "INFO zarnholt::web ensure race won elsewhere, ok web-y (the window is closing)");
}

// 1e308 is finite but far out of range, so it tests the limits, while NaN tests the separate
// fallback to 1. Positions are limited on both sides, from -kMaxPosition to kMaxPosition.
TEST_F(WebPanes, EnsureWithHugeOrNonFiniteNumbersIsClamped) {
  ASSERT_TRUE(ensure("h", "about:blank", 1e308, -1e308, 1e308, std::nan("")).ok);
  const View& view = host.views["web-h"];
  EXPECT_EQ(view.rect.x, kMaxPosition);
  EXPECT_EQ(view.rect.y, -kMaxPosition);
  EXPECT_EQ(view.rect.width, kMaxSize);
  EXPECT_EQ(view.rect.height, 1) << "not a number counts as 1";
}

// A pane is shown only if it is asked to be visible and its size is a real number above 1; a width
// of exactly 1 already hides it. Hiding must leave the old rectangle alone.
TEST_F(WebPanes, BoundsShowsOnlyRealSizesAndHidesOtherwise) {
  ASSERT_TRUE(ensure("b", "about:blank").ok);
  // The rows share one pane and build on each other, so their order matters: the three hiding rows
  // expect 5, 6, 400, 300 from the first row, and the last must show the pane again after it was
  // hidden.
  struct Row {
    const char* why;
    double x, y, w, h;
    bool visible;
    bool shown;
    ChildViewRect rect;  // afterwards
  } rows[] = {
      {"placed and shown", 5, 6, 400, 300, true, true, {5, 6, 400, 300}},
      {"width exactly 1 hides and keeps the geometry", 50, 60, 1, 300, true, false, {5, 6, 400, 300}},
      {"not visible hides", 7, 8, 400, 300, false, false, {5, 6, 400, 300}},
      {"a size that is not a number hides", 7, 8, std::nan(""), 300, true, false, {5, 6, 400, 300}},
      {"huge numbers are clamped", 1e308, 0, 1e308, 1e9, true, true, {kMaxPosition, 0, kMaxSize, kMaxSize}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = bounds("b", row.x, row.y, row.w, row.h, row.visible);
    ASSERT_TRUE(answer.ok) << answer.error();
    // True means that the pane exists, not that it is shown: the hiding rows expect it as well.
    EXPECT_EQ(answer.value, true);
    const View& view = host.views["web-b"];
    EXPECT_EQ(view.visible, row.shown);
    EXPECT_EQ(view.rect.x, row.rect.x);
    EXPECT_EQ(view.rect.y, row.rect.y);
    EXPECT_EQ(view.rect.width, row.rect.width);
    EXPECT_EQ(view.rect.height, row.rect.height);
  }
}

// A command for an unknown id is not an error. web_bounds answers false and web_url an empty
// string, so a caller can tell that the pane is gone; the others answer null.
TEST_F(WebPanes, MissingPanesAnswerWithoutCreatingAnything) {
  struct Row {
    const char* command;
    json extra;
    json expected;
  } rows[] = {
      {"web_bounds", {{"x", 0}, {"y", 0}, {"width", 100}, {"height", 100}, {"visible", true}}, false},
      {"web_navigate", {{"url", "https://a.test/"}}, nullptr},
      {"web_back", json::object(), nullptr},
      {"web_forward", json::object(), nullptr},
      {"web_reload", json::object(), nullptr},
      {"web_url", json::object(), ""},
      {"web_close", json::object(), nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    json args = row.extra;
    args["id"] = "nobody";
    auto answer = call(row.command, args);
    ASSERT_TRUE(answer.ok) << answer.error();
    EXPECT_EQ(answer.value, row.expected);
  }
  // Checked after all the commands, so a view created by any one of them would show up here.
  EXPECT_TRUE(host.views.empty());
  EXPECT_EQ(host.adds, 0);
}

TEST_F(WebPanes, NavigationHistoryReloadAndClose) {
  ASSERT_TRUE(ensure("n", "about:blank").ok);
  // The URL is parsed and written out again before it reaches the host, which is why the
  // upper-case scheme arrives as http.
  EXPECT_EQ(call("web_navigate", {{"id", "n"}, {"url", "HTTP://a.test/x"}}).value, nullptr);
  EXPECT_EQ(host.views["web-n"].url, "http://a.test/x");
  // Unlike web_ensure, which falls back to about:blank, web_navigate reports text that is not a
  // URL as an error.
  auto bad = call("web_navigate", {{"id", "n"}, {"url", "not a url"}});
  ASSERT_FALSE(bad.ok);
  EXPECT_EQ(bad.error(), "relative URL without a base");
  host.navigate_failure = "navigation refused";
  EXPECT_EQ(call("web_navigate", {{"id", "n"}, {"url", "https://b.test/"}}).error(), "navigation refused");

  // Back and forward reach the host as history scripts, in call order, while reload has a host
  // call of its own and adds no script.
  call("web_back", {{"id", "n"}});
  call("web_forward", {{"id", "n"}});
  call("web_reload", {{"id", "n"}});
  EXPECT_EQ(host.views["web-n"].scripts, (std::vector<std::string>{"history.back()", "history.forward()"}));
  EXPECT_EQ(host.views["web-n"].reloads, 1);

  // Written straight into the fake, since web_navigate would refuse such text before the host saw
  // it.
  host.views["web-n"].url = "::garbage";
  EXPECT_EQ(call("web_url", {{"id", "n"}}).value, "") << "an unparsable URL reads as empty";

  EXPECT_EQ(call("web_close", {{"id", "n"}}).value, nullptr);
  // The close erased the view, so bounds answers false, as for a pane that was never created.
  EXPECT_EQ(bounds("n", 0, 0, 100, 100, true).value, false) << "closed panes must be ensured again";
}

// Plain means no exponent even for 1e21, and shortest means just enough digits to identify the
// double, so 0.1 does not spell out its binary expansion.
TEST(PaneGeometry, NumbersInLogLinesAreShortestPlainDecimals) {
  struct Row {
    double in;
    const char* out;
  } rows[] = {{100, "100"}, {0.5, "0.5"}, {-3.25, "-3.25"}, {0.1, "0.1"}, {1e21, "1000000000000000000000"}, {0, "0"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.out);
    EXPECT_EQ(format_number(row.in), row.out);
  }
}

}  // namespace
}  // namespace webview
}  // namespace zarn
