// The browser-pane command group. web_ensure starts as a task and does all
// of its work in one hop to the main thread, so the look-up, the creation and
// the look-up after a failure cannot interleave with another call; the other
// commands run on the main thread already.
#include "webview/WebviewCommands.hpp"
#include <future>

#include "framework/dispatch/CommandSpec.hpp"
#include "webview/WebPanes.hpp"

namespace zarn {

namespace {

Reply web_ensure(CommandCall& call) {
  auto id = call.text("id");
  auto url = call.text("url");
  double x = call.f64("x"), y = call.f64("y"), width = call.f64("width"), height = call.f64("height");
  AppHandle& app = call.app();
  std::string window = call.invoke().window;
  auto result = std::make_shared<std::promise<Reply>>();
  auto answer = result->get_future();
  app.main_thread().post([&app, result, window, id, url, x, y, width, height] {
    try {
      result->set_value(webview::ensure_pane(app.child_views(), window, id, url, x, y, width, height));
    } catch (...) {
      result->set_exception(std::current_exception());
    }
  });
  return answer.get();
}

Reply web_bounds(CommandCall& call) {
  auto id = call.text("id");
  double x = call.f64("x"), y = call.f64("y"), width = call.f64("width"), height = call.f64("height");
  bool visible = call.boolean("visible");
  return webview::place_pane(call.app().child_views(), id, x, y, width, height, visible);
}

Reply web_navigate(CommandCall& call) {
  auto id = call.text("id");
  auto url = call.text("url");
  return webview::navigate_pane(call.app().child_views(), id, url);
}

Reply web_back(CommandCall& call) { return webview::run_pane_script(call.app().child_views(), call.text("id"), "history.back()"); }

Reply web_forward(CommandCall& call) {
  return webview::run_pane_script(call.app().child_views(), call.text("id"), "history.forward()");
}

Reply web_reload(CommandCall& call) { return webview::reload_pane(call.app().child_views(), call.text("id")); }

Reply web_url(CommandCall& call) { return webview::pane_url(call.app().child_views(), call.text("id")); }

Reply web_close(CommandCall& call) { return webview::close_pane(call.app().child_views(), call.text("id")); }

const CommandSpec kWebviewCommands[] = {
    {"web_ensure", CommandMode::Async, web_ensure},
    {"web_bounds", CommandMode::Sync, web_bounds},
    {"web_navigate", CommandMode::Sync, web_navigate},
    {"web_back", CommandMode::Sync, web_back},
    {"web_forward", CommandMode::Sync, web_forward},
    {"web_reload", CommandMode::Sync, web_reload},
    {"web_url", CommandMode::Sync, web_url},
    {"web_close", CommandMode::Sync, web_close},
};

}  // namespace

CommandGroup webview_commands() { return kWebviewCommands; }

}  // namespace zarn
