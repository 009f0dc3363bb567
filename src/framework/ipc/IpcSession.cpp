/*
 * Takes a post from the web view through key check, page lookup, ordering and routing, and answers
 * it through the ReplyFn that came with it. At most one page is current: a token not seen before
 * replaces it, and the old token is remembered so that late posts from that page are refused
 * instead of bringing it back. Events go the other way, through the current page's outbox, and
 * only if that page has listeners. Nothing here takes a lock, so callers must stay on the main
 * thread.
 */
#include "framework/ipc/IpcSession.hpp"

#include <fmt/format.h>

#include <vector>

#include "framework/core/Log.hpp"

namespace zarn::framework {

namespace {
constexpr const char* kLogTarget = "zarn_framework::ipc";
constexpr const char* kPageGoneText = "the page that made this call has gone away";
}  // namespace

IpcSession::IpcSession(LaunchKey key, CallRouter& router, AppHandle& app, BatchSender send_batch, OutboxTimer timer)
    : key_(std::move(key)), router_(router), app_(app), send_batch_(std::move(send_batch)), timer_(std::move(timer)) {}

std::shared_ptr<PageOutbox> IpcSession::current_outbox() const { return current_ ? current_->outbox : nullptr; }

// Only wrong-key posts are counted and can be logged; the sender gets the refusal text in either
// case.
void IpcSession::refuse(const RefusedMessage& refusal, const ReplyFn& reply) {
  if (refusal.kind == Refusal::WrongKey) {
    // Anything but our bridge posting here (another frame, a foreign page)
    // is worth one line; a flood of them is not worth more.
    if (refused_++ == 0)
      log::warn(kLogTarget, "refused a post to the IPC handler without this launch's key; further refusals are not logged");
  }
  reply(encode_reply(false, refusal.text));
}

void IpcSession::receive(RawIpcMessage raw, ReplyFn reply) {
  auto decoded = decode_ipc_message(key_, std::move(raw));
  if (!decoded) return refuse(decoded.error(), reply);

  Page* page = page_for(decoded->page);
  if (!page) return reply(encode_reply(false, kPageGoneText));

  auto seq = decoded->seq;
  // admit() gets the call as an lvalue because the refused cases below still use its reply, so it
  // must leave the call intact in those. ready is a list, since one arrival can also free calls
  // that waited for it.
  PendingCall call{std::move(*decoded), std::move(reply)};
  std::vector<PendingCall> ready;
  switch (page->order.admit(seq, call, ready)) {
    case Admission::Ready: break;
    case Admission::Waiting: return;
    case Admission::Duplicate:
    case Admission::TooFarAhead:
      call.reply(encode_reply(false, fmt::format("{}: call {} is out of order", kRefusedText, seq)));
      return;
  }
  // Routing never retires the page, so `page` stays valid across the loop.
  for (auto& next : ready) dispatch(*page, std::move(next));
}

IpcSession::Page* IpcSession::page_for(const std::string& token) {
  if (current_ && current_->token == token) return current_.get();
  // Checked before anything is retired: a late post from an old page must not displace the
  // document now shown.
  if (gone_pages_.contains(token)) return nullptr;
  // A token never seen before is the document the view shows now.
  retire_current();
  auto page = std::make_unique<Page>();
  page->token = token;
  page->outbox = PageOutbox::create(app_.main_thread_ptr(), token, send_batch_, kPageBatchBytes, timer_);
  page->channels = std::make_shared<PageChannels>(page->outbox);
  current_ = std::move(page);
  return current_.get();
}

void IpcSession::retire_current() {
  if (!current_) return;
  // current_ is emptied first, so a reply below that calls back into the session finds no current
  // page. The waiting calls can no longer get their turn, so they are answered here.
  auto page = std::move(current_);
  page->outbox->retire();
  gone_pages_.insert(page->token);
  for (auto& call : page->order.take_waiting()) call.reply(encode_reply(false, kPageGoneText));
}

// Until a post or a channel read names the new document's token there is no current page, and
// events are dropped.
void IpcSession::page_committed() { retire_current(); }

std::shared_ptr<ChannelBytes> IpcSession::channel_bytes(std::string_view key, const std::string& page, std::int64_t id) {
  if (!key_.matches(key) || page.empty()) return nullptr;
  // The reader can be the first to name a new page, so this may retire the current one just as a
  // post would. The key must therefore be checked before it.
  Page* current = page_for(page);
  return current ? current->outbox->bytes_of(id) : nullptr;
}

void IpcSession::dispatch(Page& page, PendingCall call) {
  auto& message = call.message;
  // Bad arguments are answered only when the call's turn comes, after it has taken its place in
  // the order.
  if (message.bad_args) return call.reply(encode_reply(false, *message.bad_args));

  Invoke invoke;
  invoke.command = std::move(message.command);
  invoke.body = std::move(message.body);
  invoke.app = &app_;
  // A raw pointer, good only while this page lives. The reply moves into a shared resolver
  // instead, so it can be given after dispatch() returns.
  invoke.channels = page.channels.get();
  invoke.resolver = std::make_shared<Resolver>(
      app_.main_thread_ptr(), [reply = std::move(call.reply)](bool ok, ordered_json value) { reply(encode_reply(ok, value)); });
  router_.route(invoke, page.token);
}

void IpcSession::deliver_event(const std::string& event, const json& payload) {
  if (!current_) return;
  auto it = current_->listeners.find(event);
  if (it == current_->listeners.end() || it->second.empty()) return;
  json envelope = {{"event", event}, {"payload", payload}};
  // One envelope goes out however many handlers listen. Invalid UTF-8 is replaced, since dump()
  // would otherwise throw.
  current_->outbox->push(kEventEntryId, envelope.dump(-1, ' ', false, json::error_handler_t::replace));
}

bool IpcSession::page_listens(const std::string& event) const {
  if (!current_) return false;
  auto it = current_->listeners.find(event);
  return it != current_->listeners.end() && !it->second.empty();
}

void IpcSession::add_event_commands() {
  // Unlike page_for(), this lookup never switches pages. The commands keep `this`, so the session
  // must outlive their use by the router.
  auto page_of = [this](std::string_view token) -> Page* {
    return current_ && current_->token == token ? current_.get() : nullptr;
  };
  router_.add_plugin_command("plugin:event|listen", [page_of](PluginCall& call) -> std::optional<Reply> {
    auto event = call.args.text("event");
    auto handler = call.args.u32("handler");
    Page* page = page_of(call.page);
    if (!page) return Reply(std::unexpected(kPageGoneText));
    // A set, so listening twice with handler 7 keeps one entry, and a single unlisten with eventId
    // 7 removes it.
    page->listeners[event].insert(handler);
    return Reply(handler);
  });
  router_.add_plugin_command("plugin:event|unlisten", [page_of](PluginCall& call) -> std::optional<Reply> {
    auto event = call.args.text("event");
    auto handler = call.args.u32("eventId");
    if (Page* page = page_of(call.page)) {
      auto it = page->listeners.find(event);
      if (it != page->listeners.end()) {
        it->second.erase(handler);
        if (it->second.empty()) page->listeners.erase(it);
      }
    }
    return Reply(nullptr);
  });
  router_.add_plugin_command("plugin:channel|ended", [page_of](PluginCall& call) -> std::optional<Reply> {
    auto id = call.args.u32("channel");
    Page* page = page_of(call.page);
    if (!page) return Reply(std::unexpected(kPageGoneText));
    // Does not use bytes_of(), which would make a stream for a channel that has none.
    if (auto bytes = page->outbox->existing_bytes_of(id)) bytes->page_read_all();
    return Reply(nullptr);
  });
  router_.add_plugin_command("plugin:event|emit", [this](PluginCall& call) -> std::optional<Reply> {
    auto event = call.args.text("event");
    auto payload = call.args.optional_value("payload").value_or(json(nullptr));
    app_.events().emit(event, payload);
    return Reply(nullptr);
  });
}

}  // namespace zarn::framework
