// Calls commands through the real dispatcher, headless: a ManualMainThread
// stands in for the window's loop, and the answer is awaited on it.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/core/AppHandle.hpp"
#include "framework/core/Invoke.hpp"
#include "framework/dispatch/Dispatch.hpp"

namespace zarn::testing {

struct Answer {
  bool ok = false;
  json value;  // the result, or the error text as a JSON string
  ordered_json reply;  // the same, with its members in the order the page receives them
  std::string error() const { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

class CallHarness {
 public:
  explicit CallHarness(AppPaths paths = AppPaths{})
      : main_(std::make_shared<ManualMainThread>()), app_(main_, std::move(paths), 2) {}

  AppHandle& app() { return app_; }
  ManualMainThread& main() { return *main_; }
  std::shared_ptr<MainThread> main_thread_ptr() const { return main_; }
  void set_channels(ChannelFactory* factory) { channels_ = factory; }

  // Dispatches and waits (draining the main thread) for the answer. Returns
  // none when the table does not know the name.
  std::optional<Answer> call(const CommandTable& table, const std::string& name, InvokeBody body = json::object(),
                             int timeout_ms = 60000) {  // bounds only a call that goes wrong
    auto answer = std::make_shared<std::optional<Answer>>();
    Invoke invoke;
    invoke.command = name;
    invoke.body = std::move(body);
    invoke.app = &app_;
    invoke.channels = channels_;
    invoke.resolver = std::make_shared<Resolver>(main_, [answer](bool ok, ordered_json v) {
      *answer = Answer{ok, json(v), std::move(v)};
    });
    bool handled = table.dispatch(invoke);
    invoke.resolver.reset();  // a dropped, unanswered call must still answer
    if (!handled) {
      main_->run_pending();
      return std::nullopt;
    }
    main_->run_until([&] { return answer->has_value(); }, timeout_ms);
    if (!answer->has_value()) return Answer{false, json("<no answer>"), ordered_json("<no answer>")};
    return **answer;
  }

 private:
  std::shared_ptr<ManualMainThread> main_;
  AppHandle app_;
  ChannelFactory* channels_ = nullptr;
};

}  // namespace zarn::testing
