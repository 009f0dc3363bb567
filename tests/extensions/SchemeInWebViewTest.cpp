// The "zarnext" handler behind a real web view: a sandboxed frame (opaque
// origin, as extension frames are) loads a module script and fetches JSON
// from its extension, which works only with the handler's content types and
// its "Access-Control-Allow-Origin: null". A second view in the same web
// context stands for a browser pane and must get nothing. The test starts its
// own Xvfb, so it needs no display from the caller.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "ExtensionFixtures.hpp"
#include "extensions/FileScheme.hpp"
#include "support/CallHarness.hpp"
#include "support/PumpUntil.hpp"
#include "support/ScratchDir.hpp"

// Results travel from page to test through window titles: the extension frame posts a message to
// its host page, the host page writes it into document.title, and wait_for_title pumps the main
// loop until it shows. Meanwhile WebKit calls serve for zarnext requests, and serve turns what
// serve_extension_file returns into a WebKit response. SchemeHost is the state the callbacks share
// with the test body. Setup order matters: display variables come before GTK starts, and the main
// view is recorded before it loads anything.
extern char** environ;

namespace zarn::extensions {
namespace {

// An Xvfb of this test's own; it reports its display number through a pipe.
class OwnDisplay {
 public:
  // A failed pipe, a failed spawn or no number read all leave display_ empty, which the test takes
  // as its sign to skip.
  OwnDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    // The child inherits the write end under the same descriptor number, so the number can be
    // passed to it as text.
    std::string fd_text = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or read would never see end of file if Xvfb
    // exits without reporting.
    close(fds[1]);
    if (!started) {
      // After a failed spawn the value of pid_ is unspecified; -1 keeps the destructor from
      // signalling an unrelated process.
      pid_ = -1;
      close(fds[0]);
      return;
    }
    std::string number;
    // Each poll waits up to 20 seconds for the next byte. Reading "99" and a newline gives display
    // ":99"; a timeout or end of file also ends the loop.
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~OwnDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct SchemeHost {
  AppHandle* app;
  WebKitWebView* main_view = nullptr;
  int browser_pane_requests = 0;
};

// Passes on which view asked and refuses nothing itself, so a 404 seen by the pane comes from
// serve_extension_file.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* host = static_cast<SchemeHost*>(data);
  bool from_main = webkit_uri_scheme_request_get_web_view(request) == host->main_view;
  if (!from_main) host->browser_pane_requests++;
  SchemeRequest asked;
  asked.uri = webkit_uri_scheme_request_get_uri(request);
  asked.from_main_view = from_main;
  auto out = serve_extension_file(*host->app, asked);
  std::string type = "application/octet-stream";
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : out.headers) {
    if (name == "Content-Type") type = value;
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  gsize size = out.body.size();
  // g_bytes_new copies the body, so the stream stays readable after out is gone, when WebKit may
  // still be reading.
  GBytes* bytes = g_bytes_new(out.body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(out.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // This call takes ownership of headers, which is why they are not released below with the other
  // objects.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The page that holds the extension frame, served from a scheme of its own
// as the app's pages are.
void serve_host(WebKitURISchemeRequest* request, gpointer) {
  // Static because the stream reads this array in place, without a copy, and may do so after the
  // function has returned. The "- 1" at each use leaves out the closing NUL.
  static const char kHost[] = R"(<!doctype html><body><script>
    addEventListener('message', (e) => { document.title = 'report:' + JSON.stringify(e.data); });
    const f = document.createElement('iframe');
    f.sandbox = 'allow-scripts';
    f.src = 'zarnext://com.x.demo/com.x.demo/index.html?v=1.0.0';
    document.body.appendChild(f);
  </script></body>)";
  GInputStream* stream = g_memory_input_stream_new_from_data(kHost, sizeof kHost - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof kHost - 1, "text/html");
  g_object_unref(stream);
}

// Runs the main loop until the view's title starts with `prefix`; the title then.
std::string wait_for_title(WebKitWebView* view, const std::string& prefix, int timeout_ms) {
  auto title = [view] {
    const char* t = webkit_web_view_get_title(view);
    return std::string(t ? t : "");
  };
  // On a timeout the current title is still returned, so the caller's comparison fails and prints
  // how far the page got.
  testing::pump_until([&] { return title().starts_with(prefix); }, std::chrono::milliseconds(timeout_ms));
  return title();
}

TEST(SchemeInWebView, SandboxedFrameLoadsAModuleAndFetchesJson) {
  // Declared first so that it is destroyed last: the X server must outlive the windows.
  OwnDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb could not be started (scripts/install-deps installs it)";
  // GTK chooses its backend and display while initialising, so the environment has to be set
  // before gtk_init_check.
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("GDK_BACKEND", "x11", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));

  testing::ScratchDir scratch;
  auto dir = scratch / "data/extensions/demo";
  testing::write_file(dir / "extension.json", testing::manifest_text("com.x.demo"));
  testing::write_file(dir / "index.html", R"(<!doctype html><script type="module">
    import { answer } from './lib/answer.mjs';
    const reply = await fetch('./data.json');
    const data = await reply.json();
    parent.postMessage({ answer, data, type: reply.headers.get('content-type') }, '*');
  </script>)");
  testing::write_file(dir / "lib/answer.mjs", "export const answer = 42;");
  testing::write_file(dir / "data.json", R"({"ok":true})");
  testing::ExtensionHarness harness{AppPaths{scratch / "data", std::nullopt, std::nullopt, std::nullopt, scratch.path()}};

  // The context keeps only a pointer to host, so host has to live until the context is released at
  // the end.
  SchemeHost host{&harness.app()};
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "zarnext", serve, &host, nullptr);
  webkit_web_context_register_uri_scheme(context, "zarnhost", serve_host, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {"zarnext", "zarnhost"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* main_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  // Set before the load: while main_view is null, serve would count the main page's own zarnext
  // requests as the pane's.
  host.main_view = main_view;
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(main_view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(main_view, "zarnhost://localhost/index.html");
  auto title = wait_for_title(main_view, "report:", 30000);
  EXPECT_EQ(title, R"(report:{"answer":42,"data":{"ok":true},"type":"application/json; charset=utf-8"})");

  // A view that is not the main one, in the same context: a browser pane.
  GtkWidget* pane_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* pane = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  gtk_container_add(GTK_CONTAINER(pane_window), GTK_WIDGET(pane));
  gtk_widget_show_all(pane_window);
  webkit_web_view_load_html(pane, R"(<!doctype html><script>
    fetch('zarnext://com.x.demo/com.x.demo/data.json').then((r) => r.status, (e) => 'failed')
      .then((s) => { document.title = 'pane:' + s; });
  </script>)", "zarnhost://localhost/pane.html");
  auto pane_title = wait_for_title(pane, "pane:", 30000);
  // Both titles mean refusal: "pane:404" when the page may read the response, "pane:failed" when
  // fetch rejects, as it does for a cross-origin answer that the headers do not allow.
  EXPECT_TRUE(pane_title == "pane:404" || pane_title == "pane:failed") << pane_title;
  EXPECT_GE(host.browser_pane_requests, 1) << "the request reached the handler and was refused there";

  gtk_widget_destroy(pane_window);
  gtk_widget_destroy(window);
  g_object_unref(context);
}

}  // namespace
}  // namespace zarn::extensions
