/*
 * Queues messages for one page and sends them in batches, keeping count of what the page has yet
 * to take. push() queues and schedules flush(), which hands a batch to the sender; the page's
 * answer comes back through delivered(), which lowers the counts, wakes waiting senders and
 * schedules the next batch. One mutex guards the queue, counts, watches and streams; methods
 * ending in _locked expect it held, while the batch sender and the watchers run without it.
 * Retiring is final, and a dropped channel stays dropped.
 */
#include "framework/ipc/PageOutbox.hpp"

#include <algorithm>

#include "framework/ipc/BatchChoice.hpp"
#include "framework/ipc/BatchEncoding.hpp"

namespace zarn::framework {

std::shared_ptr<PageOutbox> PageOutbox::create(std::shared_ptr<MainThread> main, std::string page, BatchSender send,
                                               std::size_t batch_bytes, OutboxTimer timer) {
  // The constructor is private, so make_shared cannot reach it. A shared owner is required,
  // because the callbacks rely on weak_from_this().
  return std::shared_ptr<PageOutbox>(
      new PageOutbox(std::move(main), std::move(page), std::move(send), batch_bytes, std::move(timer)));
}

PageOutbox::PageOutbox(std::shared_ptr<MainThread> main, std::string page, BatchSender send, std::size_t batch_bytes,
                       OutboxTimer timer)
    : main_(std::move(main)),
      page_(std::move(page)),
      send_(std::move(send)),
      batch_bytes_(batch_bytes),
      timer_(std::move(timer)) {}

bool PageOutbox::push(std::int64_t id, std::string text, MessageKind kind) {
  std::size_t units = make_page_safe(text);
  std::lock_guard lock(mutex_);
  if (retired_ || (id != kEventEntryId && dropped_.contains(id))) return false;
  // Counted after make_page_safe(), in the size that is sent, so that delivered() can subtract the
  // same amount. Pushes of 100 and 50 bytes make 150; once the batch with the first is taken, 50
  // remain. Events are not counted.
  if (id != kEventEntryId) backlog_[id] += text.size();
  queue_.push_back({id, std::move(text), kind, units});
  if (may_send_locked()) schedule_locked();
  return true;
}

bool PageOutbox::accepts(std::int64_t channel_id) const {
  std::lock_guard lock(mutex_);
  return !retired_ && channel_id >= 1 && channel_id <= kMaxChannelId && !dropped_.contains(channel_id);
}

// in_flight_bytes_ is left alone: a late answer still finds its batch, but with the watchers
// cleared it wakes nobody, and it schedules nothing.
void PageOutbox::retire() {
  std::lock_guard lock(mutex_);
  retired_ = true;
  queue_.clear();
  backlog_.clear();
  taken_watchers_.clear();
  end_streams_locked();
}

// The page is gone: no reader will take these bytes.
void PageOutbox::end_streams_locked() {
  for (auto& [id, stream] : streams_) stream->reader_gone();
  streams_.clear();
}

std::shared_ptr<ChannelBytes> PageOutbox::bytes_of(std::int64_t channel_id) {
  std::lock_guard lock(mutex_);
  if (retired_ || channel_id < 1 || channel_id > kMaxChannelId || dropped_.contains(channel_id)) return nullptr;
  auto& stream = streams_[channel_id];
  if (!stream) {
    // The outbox owns the stream, so a strong pointer in this callback would keep both alive in a
    // cycle.
    stream = std::make_shared<ChannelBytes>([weak = weak_from_this(), channel_id] {
      if (auto self = weak.lock()) self->run_taken(channel_id);
    });
  }
  return stream;
}

std::shared_ptr<ChannelBytes> PageOutbox::existing_bytes_of(std::int64_t channel_id) const {
  std::lock_guard lock(mutex_);
  auto it = streams_.find(channel_id);
  return it == streams_.end() ? nullptr : it->second;
}

void PageOutbox::run_taken(std::int64_t channel_id) {
  std::function<void()> run;
  {
    std::lock_guard lock(mutex_);
    auto watcher = taken_watchers_.find(channel_id);
    if (watcher == taken_watchers_.end()) return;
    // Copied out so that it runs without the lock: the callback may call back into the outbox, and
    // the mutex is not recursive.
    run = watcher->second.run;
  }
  run();
}

bool PageOutbox::retired() const {
  std::lock_guard lock(mutex_);
  return retired_;
}

std::size_t PageOutbox::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

std::size_t PageOutbox::backlog_of(std::int64_t channel_id) const {
  std::lock_guard lock(mutex_);
  auto it = backlog_.find(channel_id);
  std::size_t bytes = it == backlog_.end() ? 0 : it->second;
  if (auto stream = streams_.find(channel_id); stream != streams_.end()) bytes += stream->second->queued();
  return bytes;
}

std::uint64_t PageOutbox::watch_taken(std::int64_t channel_id, std::function<void()> taken) {
  std::lock_guard lock(mutex_);
  // A number is handed out even when no watch is stored; forgetting it later does nothing. Numbers
  // start at 1, which leaves 0 to mean no watch in PageChannel.
  auto number = next_watch_++;
  if (!retired_ && !dropped_.contains(channel_id)) taken_watchers_[channel_id] = {number, std::move(taken)};
  return number;
}

void PageOutbox::forget_watch(std::int64_t channel_id, std::uint64_t watch) {
  std::lock_guard lock(mutex_);
  auto it = taken_watchers_.find(channel_id);
  // The number must match: if watch 2 has replaced watch 1, forgetting 1 leaves 2 in place.
  if (it != taken_watchers_.end() && it->second.number == watch) taken_watchers_.erase(it);
}

void PageOutbox::schedule_locked() {
  if (scheduled_) return;
  scheduled_ = true;
  // Everything pushed before this task runs goes in one batch.
  auto task = [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->flush();
  };
  // With the last batch sent at 100 ms and the time now 102 ms, the wait is 3 ms; before the first
  // batch it is zero.
  auto wait = last_sent_ ? *last_sent_ + kPageBatchWindow - timer_.now() : OutboxTimer::Clock::duration::zero();
  // The lock is held here and flush() takes it, so neither call may run the task before returning.
  if (wait > OutboxTimer::Clock::duration::zero() && timer_.after) timer_.after(wait, std::move(task));
  else main_->post(std::move(task));
}

// Nothing with the page: anything may go. One batch with it: only when the
// message the next batch would start with is small (see BatchChoice.hpp: an
// event at the front, else the smallest oldest message of a channel), so the
// crossing batch holds small messages alone.
bool PageOutbox::may_send_locked() const {
  if (in_flight_bytes_.empty()) return true;
  if (in_flight_bytes_.size() > 1 || queue_.empty()) return false;
  if (queue_.front().id == kEventEntryId) return queue_.front().text.size() <= kCrossingBatchBytes;
  std::set<std::int64_t> seen;
  // Only each channel's oldest message counts, as its order must hold. With 20 KB for channel 1,
  // then 10 bytes for 1 and 10 bytes for 2, channel 1's small message is passed over and channel
  // 2's lets the batch go.
  for (const auto& message : queue_) {
    if (message.id == kEventEntryId) break;
    if (seen.insert(message.id).second && message.text.size() <= kCrossingBatchBytes) return true;
  }
  return false;
}

void PageOutbox::flush() {
  Batch batch;
  std::uint64_t number = 0;
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    // Asked again because the outbox may have changed since the task was scheduled, and
    // settle_locked() schedules without asking. If nothing goes now, a later push or answer
    // schedules another try.
    if (retired_ || queue_.empty() || !may_send_locked()) return;
    batch = choose_batch(queue_, in_flight_bytes_.empty() ? batch_bytes_ : kCrossingBatchBytes);
    last_sent_ = timer_.now();
    number = next_batch_++;
    // The entry is made even for events alone, so that may_send_locked() counts the batch as being
    // with the page.
    auto& bytes = in_flight_bytes_[number];
    for (std::size_t i = 0; i < batch.ids.size(); ++i)
      if (batch.ids[i] != kEventEntryId) bytes[batch.ids[i]] += batch.texts[i].size();
  }
  // Sent without the lock and after the batch is recorded, so the sender may call back at once and
  // delivered() will find the entry.
  send_(page_, std::move(batch), [weak = weak_from_this(), number](bool ok, std::vector<std::int64_t> dropped) {
    if (auto self = weak.lock()) self->delivered(number, ok, dropped);
  });
}

void PageOutbox::delivered(std::uint64_t batch, bool ok, const std::vector<std::int64_t>& dropped) {
  std::vector<std::function<void()>> wake;  // run once the lock is let go
  {
    std::lock_guard lock(mutex_);
    auto taken = in_flight_bytes_.find(batch);
    if (taken == in_flight_bytes_.end()) return;  // answered already
    for (const auto& [id, bytes] : taken->second) {
      // Collected before settle_locked() removes watchers, so a sender whose channel is dropped by
      // this very answer is still woken.
      if (auto watcher = taken_watchers_.find(id); watcher != taken_watchers_.end()) wake.push_back(watcher->second.run);
      auto it = backlog_.find(id);
      if (it == backlog_.end()) continue;
      // The min keeps the unsigned count from wrapping below zero.
      it->second -= std::min(it->second, bytes);
      if (it->second == 0) backlog_.erase(it);
    }
    in_flight_bytes_.erase(taken);
    if (!retired_) settle_locked(ok, dropped);
  }
  for (auto& run : wake) run();
}

void PageOutbox::settle_locked(bool ok, const std::vector<std::int64_t>& dropped) {
  if (!ok) {
    // The page that answered is not the page this outbox serves.
    retired_ = true;
    queue_.clear();
    backlog_.clear();
    taken_watchers_.clear();
    end_streams_locked();
    return;
  }
  // Ids are never taken out again, so later pushes to these channels return false.
  dropped_.insert(dropped.begin(), dropped.end());
  for (auto id : dropped) {
    backlog_.erase(id);
    taken_watchers_.erase(id);
    if (auto stream = streams_.find(id); stream != streams_.end()) {
      stream->second->reader_gone();
      streams_.erase(stream);
    }
  }
  if (!dropped.empty()) {
    // Messages already queued for a dropped channel have nowhere to go.
    std::erase_if(queue_, [this](const QueuedMessage& m) { return m.id != kEventEntryId && dropped_.contains(m.id); });
  }
  if (!queue_.empty()) schedule_locked();
}

bool PageChannel::send(std::string json_text) {
  auto outbox = outbox_.lock();
  return outbox && outbox->push(id_, std::move(json_text));
}

bool PageChannel::send_text(std::string text) {
  auto outbox = outbox_.lock();
  return outbox && outbox->push(id_, std::move(text), MessageKind::text);
}

bool PageChannel::send_bytes(std::span<const std::uint8_t> bytes) {
  auto outbox = outbox_.lock();
  auto stream = outbox ? outbox->bytes_of(id_) : nullptr;
  return stream && stream->push(bytes);
}

void PageChannel::end(std::function<void()> delivered) {
  auto outbox = outbox_.lock();
  // A channel that never sent bytes has no stream to finish, so `delivered` runs at once, inside
  // this call.
  auto stream = outbox ? outbox->existing_bytes_of(id_) : nullptr;
  if (stream) stream->finish(std::move(delivered));
  else delivered();
}

std::size_t PageChannel::backlog_bytes() const {
  auto outbox = outbox_.lock();
  return outbox ? outbox->backlog_of(id_) : 0;
}

void PageChannel::on_taken(std::function<void()> taken) {
  auto outbox = outbox_.lock();
  if (!outbox) return;
  // Forgetting comes first because an empty `taken` only cancels the old watch and puts none in
  // its place.
  if (watch_) outbox->forget_watch(id_, watch_);
  watch_ = taken ? outbox->watch_taken(id_, std::move(taken)) : 0;
}

PageChannel::~PageChannel() {
  // Otherwise the outbox would keep the callback, and go on running it, after the channel is gone.
  if (!watch_) return;
  if (auto outbox = outbox_.lock()) outbox->forget_watch(id_, watch_);
}

ChannelPtr PageChannels::open(unsigned long long id) {
  auto outbox = outbox_.lock();
  // Compared while still unsigned, so a huge id cannot turn negative in the cast. Id 0 passes here
  // and is turned down by accepts().
  if (!outbox || id > static_cast<unsigned long long>(kMaxChannelId)) return nullptr;
  if (!outbox->accepts(static_cast<std::int64_t>(id))) return nullptr;
  return std::make_shared<PageChannel>(outbox_, static_cast<std::int64_t>(id));
}

}  // namespace zarn::framework
