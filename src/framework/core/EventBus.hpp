// Named events: emitted from any thread, delivered to native listeners and to
// the page's listeners. Native listeners run on the main thread, in emit order.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/core/Json.hpp"
#include "framework/core/MainThread.hpp"

namespace zarn {

class EventBus {
 public:
  using Handler = std::function<void(const json& payload)>;
  using PageSink = std::function<void(const std::string& event, const json& payload)>;
  using ListenerId = std::uint64_t;

  explicit EventBus(std::shared_ptr<MainThread> main) : main_(std::move(main)) {}

  ListenerId listen(std::string event, Handler handler);
  void unlisten(ListenerId id);
  // Thread-safe. Native listeners are called on the main thread; the page
  // sink (set by the window layer) receives every event.
  void emit(const std::string& event, const json& payload);
  void set_page_sink(PageSink sink);

 private:
  struct Listener {
    std::string event;
    std::shared_ptr<Handler> handler;
  };
  void deliver(const std::string& event, const json& payload);

  std::shared_ptr<MainThread> main_;
  std::mutex mutex_;
  std::map<ListenerId, Listener> listeners_;
  ListenerId next_id_ = 1;
  PageSink page_sink_;
};

}  // namespace zarn
