// The IPC endpoint of the main web view: every post the view's message
// handler receives comes here. A post without this launch's key is refused
// (and logged once); a post from a page's bridge joins that page's ordered
// queue and is routed when its turn comes. The session also keeps what each
// page asked to receive (its event listeners and its channels) and forgets it
// when the page goes away, so a new document never gets the old one's data.
// Free of web-engine types: the window layer only converts posts and replies.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "framework/core/AppHandle.hpp"
#include "framework/ipc/CallOrder.hpp"
#include "framework/ipc/CallRouter.hpp"
#include "framework/ipc/IpcMessage.hpp"
#include "framework/ipc/LaunchKey.hpp"
#include "framework/ipc/PageOutbox.hpp"

namespace zarn::framework {

// Answers one post; called at most once, on the main thread, with the text
// encode_reply() made.
using ReplyFn = std::function<void(std::string reply_text)>;

class IpcSession {
 public:
  IpcSession(LaunchKey key, CallRouter& router, AppHandle& app, BatchSender send_batch, OutboxTimer timer = {});
  IpcSession(const IpcSession&) = delete;
  IpcSession& operator=(const IpcSession&) = delete;

  // Adds "plugin:event|listen", "unlisten" and "emit" to the router, and
  // "plugin:channel|ended", with which the page's bridge says it has read a
  // channel's byte stream to its end.
  void add_event_commands();

  // Main thread: one post from the view's message handler.
  void receive(RawIpcMessage raw, ReplyFn reply);
  // Main thread: the view's top frame committed a new document.
  void page_committed();
  // Main thread: an event for the page (the event bus's page sink). Only a
  // page that listens for it gets it.
  void deliver_event(const std::string& event, const json& payload);
  // Whether the current page listens for `event`.
  bool page_listens(const std::string& event) const;

  // Main thread: the byte stream of channel `id` of the page `page` for its
  // reader (see ChannelBytes.hpp); null unless the key is this launch's and
  // the page is the one the view shows, so no other frame can read it.
  std::shared_ptr<ChannelBytes> channel_bytes(std::string_view key, const std::string& page, std::int64_t id);

  std::uint64_t refused_posts() const { return refused_; }
  // The channels of the current page, for tests and the window layer.
  std::shared_ptr<PageOutbox> current_outbox() const;

 private:
  struct PendingCall {
    IpcMessage message;
    ReplyFn reply;
  };
  struct Page {
    std::string token;
    CallOrder<PendingCall> order;
    std::shared_ptr<PageOutbox> outbox;
    std::shared_ptr<PageChannels> channels;
    std::map<std::string, std::set<std::uint32_t>, std::less<>> listeners;
  };

  Page* page_for(const std::string& token);
  void retire_current();
  void dispatch(Page& page, PendingCall call);
  void refuse(const RefusedMessage& refusal, const ReplyFn& reply);

  LaunchKey key_;
  CallRouter& router_;
  AppHandle& app_;
  BatchSender send_batch_;
  OutboxTimer timer_;
  std::unique_ptr<Page> current_;
  std::set<std::string> gone_pages_;
  std::uint64_t refused_ = 0;
};

}  // namespace zarn::framework
