// What every command and every subsystem gets from the framework: the main
// thread, managed state, the runtime, events, paths and channels. The window
// layer builds one for the running app; tests build their own, headless.
#pragma once
#include <memory>

#include "framework/core/AppPaths.hpp"
#include "framework/core/Channel.hpp"
#include "framework/core/EventBus.hpp"
#include "framework/core/MainThread.hpp"
#include "framework/core/Runtime.hpp"
#include "framework/core/StateRegistry.hpp"

namespace zarn {

class ChildViewHost;
class Clipboard;

class AppHandle {
 public:
  AppHandle(std::shared_ptr<MainThread> main, AppPaths paths, std::size_t workers = 0)
      : main_(main), runtime_(workers), events_(main), paths_(std::move(paths)) {}

  MainThread& main_thread() { return *main_; }
  const std::shared_ptr<MainThread>& main_thread_ptr() const { return main_; }
  StateRegistry& state() { return state_; }
  Runtime& runtime() { return runtime_; }
  EventBus& events() { return events_; }
  const AppPaths& paths() const { return paths_; }

  // Set by the window layer (or a test) before calls arrive.
  void set_channels(ChannelFactory* factory) { channels_ = factory; }
  ChannelFactory* channels() const { return channels_; }
  // Set by the window layer (or a test); null without a display.
  void set_clipboard(Clipboard* clipboard) { clipboard_ = clipboard; }
  Clipboard* clipboard() const { return clipboard_; }
  void set_child_views(ChildViewHost* host) { child_views_ = host; }
  ChildViewHost* child_views() const { return child_views_; }

 private:
  std::shared_ptr<MainThread> main_;
  StateRegistry state_;
  Runtime runtime_;
  EventBus events_;
  AppPaths paths_;
  ChannelFactory* channels_ = nullptr;
  Clipboard* clipboard_ = nullptr;
  ChildViewHost* child_views_ = nullptr;
};

}  // namespace zarn
