// Everything the native side sends to one page (channel messages and events)
// goes through that page's outbox. Senders on any thread append; the main
// thread hands the page what is pending in one web-engine call per loop turn,
// at most a batch's worth of bytes, and sends nothing more until the page has
// taken that batch, so a slow page paces its senders instead of piling up
// calls; only a batch of small messages (a key's echo, a reply) crosses over
// while one is with the page, so it need not wait for a flood's. A batch after a quiet window goes at once (a key's echo); under
// continuous output at most one goes per window, so each carries more. Small messages go first and the channels take turns (see
// BatchChoice.hpp); each channel's messages, and the events, keep their
// order. Each channel's untaken bytes are counted, so its sender can wait on
// a slow page instead of piling up messages here, and it is told when the
// page takes some, so it need not poll.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "framework/core/Channel.hpp"
#include "framework/core/MainThread.hpp"
#include "framework/ipc/ChannelBytes.hpp"

namespace zarn::framework {

// The id an event envelope carries in a batch; channel ids are 1 and up.
inline constexpr std::int64_t kEventEntryId = -1;
inline constexpr std::int64_t kMaxChannelId = 9007199254740991;  // what a page number can hold exactly
// The most bytes one batch carries. Each batch costs the page a round trip,
// so with many terminals streaming at once a small limit leaves the page
// waiting between batches; a key's echo still goes first in the next one.
inline constexpr std::size_t kPageBatchBytes = 2 * 1024 * 1024;
// The most bytes of a batch that crosses over while another is with the page.
// A second large batch queued at the page would put an echo behind two floods'.
inline constexpr std::size_t kCrossingBatchBytes = 16 * 1024;
// At most one batch per page in this time; one after a quiet window goes at once.
inline constexpr auto kPageBatchWindow = std::chrono::milliseconds(5);

// The outbox's time: the clock, and a way to run a task on the main thread
// after a delay (callable from any thread). Without one, a batch inside the
// window goes at the next main-loop turn instead.
struct OutboxTimer {
  using Clock = std::chrono::steady_clock;
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  std::function<void(Clock::duration, std::function<void()>)> after;
};

// How the page reads a channel message's text: as JSON, or as the string
// it is (terminal output, which JSON's escaping would multiply).
enum class MessageKind : std::uint8_t { json, text };

struct Batch {
  std::vector<std::int64_t> ids;   // channel id, or kEventEntryId
  std::vector<std::string> texts;  // JSON text of the message, or the event envelope
  std::vector<MessageKind> kinds;  // per message; JSON where missing
  std::vector<std::size_t> units = {};  // per message, of text already page-safe (see BatchEncoding.hpp)
};

struct QueuedMessage {
  std::int64_t id;  // channel id, or kEventEntryId
  std::string text;
  MessageKind kind = MessageKind::json;
  std::size_t units = 0;  // of the page-safe text
};

// Called by the window layer when the page has handled a batch: ok=false when
// the page could not take it (it is not ours any more), and the channel ids
// the page no longer listens on.
using BatchDone = std::function<void(bool ok, std::vector<std::int64_t> dropped_channels)>;
// Hands one batch to the page; runs on the main thread.
using BatchSender = std::function<void(const std::string& page, Batch batch, BatchDone done)>;

class PageOutbox : public std::enable_shared_from_this<PageOutbox> {
 public:
  static std::shared_ptr<PageOutbox> create(std::shared_ptr<MainThread> main, std::string page, BatchSender send,
                                            std::size_t batch_bytes = kPageBatchBytes, OutboxTimer timer = {});

  const std::string& page() const { return page_; }
  // Any thread. False once the page is gone or the page dropped this
  // channel. The text is made page-safe and counted on the sender's thread,
  // not on the main thread, which every page's messages go through.
  bool push(std::int64_t id, std::string text, MessageKind kind = MessageKind::json);
  // Whether a channel with this id can still deliver.
  bool accepts(std::int64_t channel_id) const;
  // The page committed a new document or was replaced: nothing more is sent.
  void retire();
  bool retired() const;
  std::size_t pending() const;
  // Bytes of this channel's messages queued or with the page, not yet taken.
  std::size_t backlog_of(std::int64_t channel_id) const;
  // Runs `taken` (see Channel::on_taken) whenever the page has taken a batch
  // with some of this channel's messages, until the watch it returns is
  // forgotten (a later watch of the same channel replaces it).
  std::uint64_t watch_taken(std::int64_t channel_id, std::function<void()> taken);
  void forget_watch(std::int64_t channel_id, std::uint64_t watch);
  // The byte stream of a channel (made at its first use, by its sender or by
  // the page's reader, whichever comes first); null when the channel cannot
  // deliver.
  std::shared_ptr<ChannelBytes> bytes_of(std::int64_t channel_id);
  // The byte stream of a channel if it has one; null otherwise.
  std::shared_ptr<ChannelBytes> existing_bytes_of(std::int64_t channel_id) const;

 private:
  PageOutbox(std::shared_ptr<MainThread> main, std::string page, BatchSender send, std::size_t batch_bytes,
             OutboxTimer timer);
  void flush();
  void delivered(std::uint64_t batch, bool ok, const std::vector<std::int64_t>& dropped);
  // What an answered batch leaves to do: retire on a failed one, forget dropped channels, send the next.
  void settle_locked(bool ok, const std::vector<std::int64_t>& dropped);
  void schedule_locked();
  bool may_send_locked() const;
  void run_taken(std::int64_t channel_id);
  void end_streams_locked();

  std::shared_ptr<MainThread> main_;
  std::string page_;
  BatchSender send_;
  std::size_t batch_bytes_;
  OutboxTimer timer_;
  std::optional<OutboxTimer::Clock::time_point> last_sent_;  // none yet: any moment is quiet
  mutable std::mutex mutex_;
  std::deque<QueuedMessage> queue_;
  std::map<std::int64_t, std::size_t> backlog_;          // per channel: queued + in flight
  // Per batch with the page, by its number: the bytes of each channel in it
  // (an empty map for a batch of events alone).
  std::map<std::uint64_t, std::map<std::int64_t, std::size_t>> in_flight_bytes_;
  std::uint64_t next_batch_ = 0;
  std::set<std::int64_t> dropped_;
  struct TakenWatch {
    std::uint64_t number;
    std::function<void()> run;
  };
  std::map<std::int64_t, TakenWatch> taken_watchers_;
  std::map<std::int64_t, std::shared_ptr<ChannelBytes>> streams_;
  std::uint64_t next_watch_ = 1;
  bool scheduled_ = false;
  bool retired_ = false;
};

// A channel of one page.
class PageChannel final : public Channel {
 public:
  PageChannel(std::weak_ptr<PageOutbox> outbox, std::int64_t id) : outbox_(std::move(outbox)), id_(id) {}
  bool send(std::string json_text) override;
  bool send_text(std::string text) override;
  // Into the page's byte stream for this channel.
  bool send_bytes(std::span<const std::uint8_t> bytes) override;
  // Ends the byte stream; `delivered` runs once the page has read its last byte.
  void end(std::function<void()> delivered) override;
  unsigned long long id() const override { return static_cast<unsigned long long>(id_); }
  std::size_t backlog_bytes() const override;
  void on_taken(std::function<void()> taken) override;
  ~PageChannel() override;

 private:
  std::weak_ptr<PageOutbox> outbox_;
  std::int64_t id_;
  std::uint64_t watch_ = 0;  // none
};

// Turns the channel references of one page's calls into channels to it.
class PageChannels final : public ChannelFactory {
 public:
  explicit PageChannels(std::weak_ptr<PageOutbox> outbox) : outbox_(std::move(outbox)) {}
  ChannelPtr open(unsigned long long id) override;

 private:
  std::weak_ptr<PageOutbox> outbox_;
};

}  // namespace zarn::framework
