// Browser panes in real web views on an Xvfb of the test's own, through the
// real web_* commands: a pane covers exactly its rectangle (checked on the
// screen's pixels, at the scale this binary was built for and at a zoomed
// page), hides at width 1, goes back and forward between two loopback
// pages, and cannot see any bridge or reach the app's own schemes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <webkit2/webkit2.h>

#include <chrono>

#include "framework/gtk/ChildWebViews.hpp"
#include "framework/gtk/MainViewPolicy.hpp"
#include "framework/dispatch/Dispatch.hpp"
#include "screenshot/Servers.hpp"
#include "screenshot/X11Screen.hpp"
#include "webview/WebviewCommands.hpp"
#include "support/LoopbackServer.hpp"
#include "support/PumpUntil.hpp"
#include "support/ScratchDir.hpp"

#ifndef ZARN_TEST_SCALE
// Builds a real window with a main view, attaches ChildWebViews to it, and sends web_* commands
// through the same dispatch path a page would use. Answers, page loads and drawing all need the
// GLib loop to turn, so the tests pump it until a condition holds and do not sleep. Colours
// identify what is on screen: blue is the main page, red and green are pages from the loopback
// server. The X server and the GTK set-up are shared by the suite, while the window, host and
// server are made anew for each test.
#define ZARN_TEST_SCALE 1
#endif

namespace zarn {
namespace {

using testing::pump_until;

// Turns logical coordinates, which commands and probes use, into screen pixels.
constexpr int kScale = ZARN_TEST_SCALE;

// The window's main thread, as the window layer has it: the GLib loop.
class GlibMain final : public MainThread {
 public:
  // The task moves to the heap because it must outlive this call. The source owns it and the
  // destroy callback deletes it, whether or not the task ever ran.
  void post(std::function<void()> task) override {
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) {
          (*static_cast<std::function<void()>*>(data))();
          // Makes the source run once; continuing would repeat the task on every idle turn.
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, g_main_context_default());
    // The context took its own reference when the source was attached, so this one must be given
    // back or the source leaks.
    g_source_unref(source);
  }
  // Does not look at the calling thread. It fits callers on the test's thread, which is the one
  // that turns the default context.
  bool is_current() const override { return true; }
};

struct Colour {
  int r, g, b;
};
// Flat colours with no blending, so a probe can compare them exactly and one pixel is enough to
// tell whose surface it shows.
constexpr Colour kPage{0, 0, 255}, kPane{255, 0, 0}, kSecond{0, 200, 0};

std::string solid_page(Colour c) {
  return "<!doctype html><html><body style='margin:0;background:rgb(" + std::to_string(c.r) + "," +
         std::to_string(c.g) + "," + std::to_string(c.b) + ")'></body></html>";
}

class BrowserPanes : public ::testing::Test {
 protected:
  // The environment must be complete before gtk_init_check, because GDK reads the display and the
  // scale when it opens the display. Removing WAYLAND_DISPLAY keeps GDK off a desktop session's
  // compositor. At scale 2 the screen has twice the pixels each way, so both builds have 640 by
  // 480 logical units.
  static void SetUpTestSuite() {
    server_ = new testing::Xvfb(kScale == 2 ? "1280x960x24" : "640x480x24");
    setenv("DISPLAY", server_->name().c_str(), 1);
    setenv("GDK_SCALE", std::to_string(kScale).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    gtk_ok_ = gtk_init_check(nullptr, nullptr);
  }
  static void TearDownTestSuite() { delete server_; }

  // Leaves the main page visibly painted and no pane open. A failed assertion returns early, so
  // TearDown has to cope with a half-built fixture.
  void SetUp() override {
    ASSERT_TRUE(gtk_ok_) << "no display for GTK";
    // Any target without a case of its own is the red page, and /two is the green one. The link in
    // /opener fills its page. The page at /framed sets its title once the frame has loaded, which
    // gives the test something to wait for.
    web_ = std::make_unique<testing::LoopbackServer>([](const testing::RecordedRequest& request) {
      testing::ScriptedReply reply;
      reply.headers = {{"Content-Type", "text/html"}};
      if (request.target == "/opener")
        reply.body = "<!doctype html><body style='margin:0;background:rgb(255,0,0)'>"
                     "<a id=l target=_blank href='/two' style='display:block;width:100%;height:100%'>x</a></body>";
      else if (request.target == "/framed")
        reply.body = "<!doctype html><body style='margin:0;background:rgb(255,0,0)'><iframe src='" + other_origin_ +
                     "/two' style='border:0' onload=\"document.title='framed'\"></iframe></body>";
      else
        reply.body = request.target == "/two" ? solid_page(kSecond) : solid_page(kPane);
      return reply;
    });
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_decorated(window_, FALSE);
    gtk_window_set_default_size(window_, 400, 300);
    gtk_window_move(window_, 0, 0);
    main_view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    // The app's own scheme on the main view's context, counting every use.
    static bool registered = false;
    // The main view uses WebKit's default context, which outlives each test, and a scheme can be
    // registered there just once.
    if (!registered) {
      registered = true;
      webkit_web_context_register_uri_scheme(
          webkit_web_view_get_context(main_view_), "zarn-app",
          [](WebKitURISchemeRequest* request, gpointer) {
            ++app_scheme_uses_;
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "probe");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
          },
          nullptr, nullptr);
    }
    // The counter is static and would otherwise carry over uses from an earlier test.
    app_scheme_uses_ = 0;
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(main_view_));
    host_ = framework::ChildWebViews::attach(window_, main_view_, "main", std::nullopt);
    gtk_widget_show_all(GTK_WIDGET(window_));
    bool loaded = false;
    // The plus turns the lambda into a plain function pointer, as G_CALLBACK needs.
    g_signal_connect(main_view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer done) {
                       if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                     }),
                     &loaded);
    webkit_web_view_load_html(main_view_, solid_page(kPage).c_str(), nullptr);
    ASSERT_TRUE(pump_until([&] { return loaded; }));
    // The handler holds the address of a local. Tests load the main view again later, and a
    // handler left connected would then write to a dead stack frame.
    g_signal_handlers_disconnect_by_data(main_view_, &loaded);
    app_.set_child_views(host_.get());
    // A finished load does not mean a painted one. The point is the middle of the 400 by 300
    // window.
    ASSERT_TRUE(wait_for_colour(200, 150, kPage)) << "the main page never showed";
  }
  // The app lets go of the host before the host is destroyed, so no pointer to it is left behind.
  // The last pump lets queued work from the closed window run now and not during the next test.
  void TearDown() override {
    app_.set_child_views(nullptr);
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
    host_.reset();
    pump_until([] { return !g_main_context_pending(nullptr); }, std::chrono::seconds(2));
  }

  // Sends one command and turns the loop until it is answered. A rejection is recorded as a test
  // failure, and its error is still returned, so callers can compare the result without checking
  // for success first.
  json call(const std::string& name, json args) {
    std::optional<std::pair<bool, json>> answer;
    Invoke invoke;
    invoke.command = name;
    invoke.body = std::move(args);
    invoke.app = &app_;
    invoke.resolver = std::make_shared<Resolver>(main_, [&](bool ok, json value) { answer.emplace(ok, std::move(value)); });
    EXPECT_TRUE(table_.dispatch(invoke));
    // With this reference gone, a command that forgets its resolver causes a rejection and not a
    // wait until the timeout.
    invoke.resolver.reset();
    EXPECT_TRUE(pump_until([&] { return answer.has_value(); }));
    if (!answer) return "<no answer>";
    EXPECT_TRUE(answer->first) << answer->second;
    return answer->second;
  }
  json bounds(const std::string& id, double x, double y, double w, double h, bool visible = true) {
    return call("web_bounds", {{"id", id}, {"x", x}, {"y", y}, {"width", w}, {"height", h}, {"visible", visible}});
  }

  // The colour of the screen at logical (x, y), read from the X server.
  std::optional<Colour> colour_at(int x, int y) {
    auto screen = screenshot::open_x11_screen();
    // No value means that the screen could not be read. It equals no colour, so a polling caller
    // simply tries again.
    if (!screen || !(*screen)->monitors()) return std::nullopt;
    auto image = (*screen)->capture(0);
    if (!image) return std::nullopt;
    const auto* p = image->pixel(static_cast<std::uint32_t>(x * kScale), static_cast<std::uint32_t>(y * kScale));
    return Colour{p[0], p[1], p[2]};
  }
  static bool same(std::optional<Colour> a, Colour b) { return a && a->r == b.r && a->g == b.g && a->b == b.b; }
  bool wait_for_colour(int x, int y, Colour c) { return pump_until([&] { return same(colour_at(x, y), c); }); }

  // Logical rectangle (x, y, w, h) shows the pane exactly: every corner pixel
  // inside is the pane, the pixel just outside each edge is the page. The
  // screen is read until it shows that (a placement lands a frame later).
  void expect_pane_at(int x, int y, int w, int h) {
    const int X = x * kScale, Y = y * kScale, W = w * kScale, H = h * kScale;
    // Far edges are exclusive. For x 50 and width 120 at scale 1 the pane's last column is 169 and
    // the page starts at 170; at scale 2 these are 339 and 340. Outside probes sit one pixel along
    // the edge, so they test that edge and not a corner.
    struct Probe {
      const char* where;
      int px, py;
      Colour expected;
    } probes[] = {
        {"top-left inside", X, Y, kPane},           {"bottom-right inside", X + W - 1, Y + H - 1, kPane},
        {"left of the left edge", X - 1, Y + 1, kPage}, {"above the top edge", X + 1, Y - 1, kPage},
        {"right of the right edge", X + W, Y + 1, kPage}, {"below the bottom edge", X + 1, Y + H, kPage},
    };
    std::string mismatch;
    bool shown = pump_until([&] {
      auto screen = screenshot::open_x11_screen();
      if (!screen || !(*screen)->monitors()) return false;
      // One capture serves all six probes, so they describe the same moment even if the pane is
      // moving.
      auto image = (*screen)->capture(0);
      if (!image) return false;
      // Keeps the message to the latest capture; otherwise earlier mismatches would pile up and
      // the result could never become empty.
      mismatch.clear();
      for (const auto& probe : probes) {
        const auto* p = image->pixel(static_cast<std::uint32_t>(probe.px), static_cast<std::uint32_t>(probe.py));
        if (!same(Colour{p[0], p[1], p[2]}, probe.expected))
          mismatch += std::string(probe.where) + " at " + std::to_string(probe.px) + "," + std::to_string(probe.py) +
                      " is " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "; ";
      }
      return mismatch.empty();
    });
    EXPECT_TRUE(shown) << mismatch;
  }

  static testing::Xvfb* server_;
  static bool gtk_ok_;
  // Declared ahead of app_, whose initialiser uses it; members are initialised in the order of
  // declaration.
  std::shared_ptr<MainThread> main_ = std::make_shared<GlibMain>();
  AppHandle app_{main_, AppPaths{}, 2};
  CommandTable table_{{webview_commands()}};
  std::unique_ptr<testing::LoopbackServer> web_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* main_view_ = nullptr;
  std::unique_ptr<framework::ChildWebViews> host_;
  // Static because the scheme callback is registered once, captures nothing and is used across
  // several fixtures.
  static int app_scheme_uses_;
  // The server's handler reads this when a request arrives, so a test must set it before it loads
  // /framed.
  static std::string other_origin_;
};
std::string BrowserPanes::other_origin_;
testing::Xvfb* BrowserPanes::server_ = nullptr;
bool BrowserPanes::gtk_ok_ = false;
int BrowserPanes::app_scheme_uses_ = 0;

TEST_F(BrowserPanes, APaneCoversExactlyItsRectangle) {
  EXPECT_EQ(call("web_ensure", {{"id", "a"}, {"url", web_->url("/one")}, {"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}}),
            nullptr);
  EXPECT_EQ(bounds("a", 50, 40, 120, 80), true);
  expect_pane_at(50, 40, 120, 80);

  EXPECT_EQ(bounds("a", 50, 40, 1, 80), true) << "width 1 hides";
  // The point is the middle of the old rectangle (50 + 60, 40 + 40), so blue here means that the
  // pane is gone and not merely narrower.
  EXPECT_TRUE(wait_for_colour(110, 80, kPage));
  EXPECT_EQ(bounds("a", 100, 60, 120, 80), true);
  expect_pane_at(100, 60, 120, 80);

  // The page zooms: the same page rectangle now covers 1.5 times as much.
  webkit_web_view_set_zoom_level(main_view_, 1.5);
  // Bounds are given in page units, so the zoom multiplies them: 40, 30, 100 and 60 become 60, 45,
  // 150 and 90.
  EXPECT_EQ(bounds("a", 40, 30, 100, 60), true);
  expect_pane_at(60, 45, 150, 90);
}

TEST_F(BrowserPanes, BackAndForwardBetweenTwoPages) {
  call("web_ensure", {{"id", "h"}, {"url", web_->url("/one")}, {"x", 20}, {"y", 20}, {"width", 200}, {"height", 150}});
  bounds("h", 20, 20, 200, 150);
  // Each step waits for its page to show before the next command, so the history has the entry
  // that back or forward is meant to reach.
  ASSERT_TRUE(wait_for_colour(100, 100, kPane));
  call("web_navigate", {{"id", "h"}, {"url", web_->url("/two")}});
  ASSERT_TRUE(wait_for_colour(100, 100, kSecond));
  call("web_back", {{"id", "h"}});
  ASSERT_TRUE(wait_for_colour(100, 100, kPane)) << call("web_url", {{"id", "h"}});
  EXPECT_EQ(call("web_url", {{"id", "h"}}), web_->url("/one"));
  call("web_forward", {{"id", "h"}});
  ASSERT_TRUE(wait_for_colour(100, 100, kSecond));
  EXPECT_EQ(call("web_url", {{"id", "h"}}), web_->url("/two"));

  EXPECT_EQ(call("web_close", {{"id", "h"}}), nullptr);
  EXPECT_TRUE(wait_for_colour(100, 100, kPage)) << "the page shows again where the pane was";
  // Bounds answer false for an unknown pane and do not reject, which tells the page to call
  // web_ensure again.
  EXPECT_EQ(bounds("h", 20, 20, 200, 150), false) << "a closed pane must be ensured again";
  EXPECT_EQ(call("web_url", {{"id", "nobody"}}), "");
}

TEST_F(BrowserPanes, APaneSeesNoBridgeAndCannotReachTheAppsSchemes) {
  call("web_ensure", {{"id", "i"}, {"url", "about:blank"}, {"x", 0}, {"y", 0}, {"width", 100}, {"height", 100}});
  // The host files a pane under "web-" followed by the id that the command was given.
  WebKitWebView* pane = host_->view("web-i");
  ASSERT_NE(pane, nullptr);
  // The blank page has to finish first, or its load could still be under way when the probe
  // replaces it.
  ASSERT_TRUE(pump_until([&] { return !webkit_web_view_is_loading(pane); }));
  // Subresources of the app's schemes, then a report in the title.
  const std::string probe =
      "<!doctype html><body><iframe src='zarn-app://localhost/index.html'></iframe>"
      "<img src='zarnext://com.x.demo/com.x.demo/icon.png'><script>"
      "fetch('zarn-app://localhost/probe').then(() => 'fetched', () => 'refused').then((f) => {"
      "document.title = [typeof window.webkit, typeof window.__zarnIpc, f].join(',');});</script></body>";
  // The base address is the loopback server's, so the probe runs as an ordinary web page would.
  webkit_web_view_load_html(pane, probe.c_str(), web_->url("/").c_str());
  // The script sets the title after its fetch has settled, so a title that is not empty means the
  // report is complete.
  ASSERT_TRUE(pump_until([&] {
    const gchar* title = webkit_web_view_get_title(pane);
    return title && *title;
  }));
  EXPECT_STREQ(webkit_web_view_get_title(pane), "undefined,undefined,refused");

  // A top-level navigation to the app's scheme is not followed.
  EXPECT_EQ(call("web_navigate", {{"id", "i"}, {"url", "zarn-app://localhost/index.html"}}), nullptr);
  call("web_navigate", {{"id", "i"}, {"url", web_->url("/one")}});
  // Reaching this later page gives the refused navigation time to have had an effect, so the count
  // below covers it as well.
  ASSERT_TRUE(pump_until([&] { return call("web_url", {{"id", "i"}}) == web_->url("/one"); }));
  EXPECT_EQ(app_scheme_uses_, 0) << "the main view's scheme handler never saw the pane";
}

TEST_F(BrowserPanes, APaneIsCreatedHiddenAndShownByItsPlacement) {
  call("web_ensure", {{"id", "c"}, {"url", web_->url("/one")}, {"x", 50}, {"y", 40}, {"width", 120}, {"height", 80}});
  WebKitWebView* pane = host_->view("web-c");
  ASSERT_NE(pane, nullptr);
  // Waiting for the load shows that the pane stays hidden by rule and not because its page is not
  // ready yet.
  ASSERT_TRUE(pump_until([&] { return !webkit_web_view_is_loading(pane); }));
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(pane))) << "a new pane must not flash over a dialog";
  // The point lies inside the rectangle passed to web_ensure (50 to 170 across, 40 to 120 down),
  // where a visible pane would be red.
  EXPECT_TRUE(same(colour_at(100, 70), kPage));
  EXPECT_EQ(bounds("c", 50, 40, 120, 80), true);
  expect_pane_at(50, 40, 120, 80);
}

TEST_F(BrowserPanes, AFocusedPaneThatHidesGivesTheFocusBackToTheMainView) {
  call("web_ensure", {{"id", "f"}, {"url", "about:blank"}, {"x", 0}, {"y", 0}, {"width", 100}, {"height", 100}});
  bounds("f", 0, 0, 100, 100);
  WebKitWebView* pane = host_->view("web-f");
  ASSERT_NE(pane, nullptr);
  // The pane is first waited for until it is mapped, so that it can take the focus as a shown
  // widget.
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(pane)); }));
  gtk_widget_grab_focus(GTK_WIDGET(pane));
  // Without this check the test could pass with the focus having stayed on the main view
  // throughout.
  ASSERT_TRUE(gtk_widget_is_focus(GTK_WIDGET(pane)));
  // Hides through the visible flag at full width, the other way to hide besides width 1.
  bounds("f", 0, 0, 100, 100, false);
  EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(main_view_)));
}

TEST_F(BrowserPanes, ALinkForANewWindowOpensInTheSamePane) {
  call("web_ensure", {{"id", "n"}, {"url", web_->url("/opener")}, {"x", 20}, {"y", 20}, {"width", 200}, {"height", 150}});
  bounds("n", 20, 20, 200, 150);
  ASSERT_TRUE(wait_for_colour(100, 100, kPane));
  WebKitWebView* pane = host_->view("web-n");
  const char* click = "document.getElementById('l').click()";
  // No callback is passed, so the script's result is not seen here; the change of colour is the
  // evidence that the click worked.
  webkit_web_view_evaluate_javascript(pane, click, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(wait_for_colour(100, 100, kSecond)) << "target=_blank";
  EXPECT_EQ(call("web_url", {{"id", "n"}}), web_->url("/two"));
}

TEST_F(BrowserPanes, ANewMainPageClosesEveryPane) {
  call("web_ensure", {{"id", "r"}, {"url", web_->url("/one")}, {"x", 20}, {"y", 20}, {"width", 200}, {"height", 150}});
  bounds("r", 20, 20, 200, 150);
  ASSERT_TRUE(wait_for_colour(100, 100, kPane));
  webkit_web_view_load_html(main_view_, solid_page(kPage).c_str(), nullptr);
  // Panes close as a result of the main view's load, which runs on the loop, so the test has to
  // pump before it looks.
  ASSERT_TRUE(pump_until([&] { return !host_->exists("web-r"); }));
  EXPECT_TRUE(wait_for_colour(100, 100, kPage));
  EXPECT_EQ(bounds("r", 20, 20, 200, 150), false) << "the page creates its panes again";
}

// The main view with the loopback server as its app origin.
TEST_F(BrowserPanes, TheMainViewStaysOnTheAppOriginAndHandsWebAddressesOn) {
  std::vector<std::string> handed;
  // Attached after the fixture's own load, so the policy judges the navigations below and not the
  // set-up page.
  framework::attach_main_view_policy(main_view_, web_->url("/"), [&](const std::string& url) { handed.push_back(url); });
  // The same server under another name is another origin.
  other_origin_ = "http://localhost:" + web_->url("/").substr(web_->url("/").rfind(':') + 1);
  // The text after the last colon is the port with a slash, such as "4000/". Dropping the slash
  // leaves a bare origin, so that adding "/two" does not give a double slash.
  other_origin_.pop_back();
  webkit_web_view_load_uri(main_view_, web_->url("/framed").c_str());
  ASSERT_TRUE(pump_until([&] {
    const gchar* title = webkit_web_view_get_title(main_view_);
    return title && std::string_view(title) == "framed";
  })) << "a frame of another origin inside the app still loads";
  ASSERT_TRUE(wait_for_colour(20, 20, kSecond)) << "the frame shows its page";

  auto run = [&](const char* script) {
    webkit_web_view_evaluate_javascript(main_view_, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  };
  const std::string away = other_origin_ + "/two";
  run(("location = '" + away + "'").c_str());
  // Waiting for each address before the next script keeps the order in handed fixed and stops a
  // new navigation from replacing one still being decided.
  ASSERT_TRUE(pump_until([&] { return !handed.empty(); }));
  // A link for a new window; then a file address, which is refused.
  run("const a = document.createElement('a'); a.href = 'https://example.org/x'; a.target = '_blank';"
      "document.body.append(a); a.click();");
  ASSERT_TRUE(pump_until([&] { return handed.size() >= 2; }));
  run("location = 'file:///etc/hostname'");
  // A later address that is handed on marks that the file address has had its turn.
  run(("location = '" + away + "?after'").c_str());
  ASSERT_TRUE(pump_until([&] { return handed.size() >= 3; }));
  // Comparing the whole list catches a missing address, a repeated one and the file address alike.
  EXPECT_EQ(handed, (std::vector<std::string>{away, "https://example.org/x", away + "?after"}))
      << "the file address is neither opened nor handed on";
  // A frame without a set size is 300 by 150, so this point lies below it and shows the outer
  // page.
  EXPECT_TRUE(same(colour_at(300, 250), kPane)) << "the app's page is still shown";
  EXPECT_TRUE(same(colour_at(20, 20), kSecond));
}

TEST_F(BrowserPanes, HugeNumbersDoNotReachTheToolkitUnclamped) {
  // A double of 1e308 is far outside the range of int, and converting it unclamped is undefined in
  // C++. Both signs are tried, here and in the bounds call.
  EXPECT_EQ(call("web_ensure", {{"id", "z"}, {"url", "about:blank"}, {"x", 1e308}, {"y", -1e308}, {"width", 1e308},
                                {"height", 1e308}}),
            nullptr);
  EXPECT_EQ(bounds("z", -1e308, 1e308, 1e308, 1e308), true);
  // The loop must fall idle again, which an endless round of layout would prevent.
  EXPECT_TRUE(pump_until([] { return !g_main_context_pending(nullptr); }, std::chrono::seconds(5)));
  // An ordinary rectangle must still be accepted after the huge ones.
  EXPECT_EQ(bounds("z", 10, 10, 50, 50), true);
}

}  // namespace
}  // namespace zarn
