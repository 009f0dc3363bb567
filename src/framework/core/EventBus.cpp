/*
 * Hands each event to its native listeners and then to the page sink. emit() posts to the main
 * thread when called from another and otherwise delivers before it returns. The mutex guards the
 * listeners and the sink, not the calls to them.
 */
#include "framework/core/EventBus.hpp"

#include <vector>

namespace zarn {

EventBus::ListenerId EventBus::listen(std::string event, Handler handler) {
  std::lock_guard lock(mutex_);
  auto id = next_id_++;
  listeners_.emplace(id, Listener{std::move(event), std::make_shared<Handler>(std::move(handler))});
  return id;
}

void EventBus::unlisten(ListenerId id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void EventBus::set_page_sink(PageSink sink) {
  std::lock_guard lock(mutex_);
  page_sink_ = std::move(sink);
}

void EventBus::emit(const std::string& event, const json& payload) {
  if (main_ && !main_->is_current()) {
    main_->post([this, event, payload] { deliver(event, payload); });
  } else {
    deliver(event, payload);
  }
}

void EventBus::deliver(const std::string& event, const json& payload) {
  // Copies are called after the lock is released, so a handler may listen or unlisten without
  // deadlock. One removed meanwhile still runs in this round, kept alive by its shared pointer.
  std::vector<std::shared_ptr<Handler>> handlers;
  PageSink sink;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, listener] : listeners_)
      if (listener.event == event) handlers.push_back(listener.handler);
    sink = page_sink_;
  }
  for (auto& h : handlers) (*h)(payload);
  if (sink) sink(event, payload);
}

}  // namespace zarn
