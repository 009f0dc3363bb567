// The bytes of one channel on their way to its page's byte stream (a
// response the page reads with fetch, served by the window layer). The
// sender appends on its own thread; the stream's reader takes them on the
// main thread in the pieces it asks for. Nothing is encoded or decoded on
// the way: the page gets the bytes as they were sent.
//
// The bytes wait here until the page's reader comes, so a sender need not
// know whether the page opened the stream yet. Once a reader has come and
// gone (the page cancelled or went away), sends fail: what it had not read
// is lost to it, and the sender must attach anew.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace zarn::framework {

class ChannelBytes {
 public:
  // `taken` runs (on the reader's thread, no lock held) each time the reader took some bytes.
  explicit ChannelBytes(std::function<void()> taken = {}) : taken_(std::move(taken)) {}

  // Sender side, any thread. False once the reader has gone or the stream ended.
  bool push(std::span<const std::uint8_t> bytes);
  // No more bytes: the reader sees the end after the last of them, and
  // `delivered` runs once the page says it has read to the end (at once
  // when no reader came, or it is gone).
  void finish(std::function<void()> delivered = {});
  // Bytes pushed and not yet taken by the reader.
  std::size_t queued() const;

  // Reader side. Claims the stream for one reader; false when it has one already.
  bool claim();
  struct Read {
    std::size_t count = 0;  // bytes copied
    bool ended = false;     // nothing more will come
  };
  // Copies up to `room` bytes into `out`. With none to copy and the end not
  // reached, `ready` is kept and runs (once, on the sender's thread, no lock
  // held) when there are bytes or the end to read.
  Read read(std::uint8_t* out, std::size_t room, std::function<void()> ready = {});
  // The page read the stream to its end (its own word: what the engine
  // took from the stream may not have reached the page yet).
  void page_read_all();
  // The reader will read no more (cancelled, or the page went away).
  void reader_gone();

 private:
  mutable std::mutex mutex_;
  std::vector<std::uint8_t> bytes_;
  std::size_t start_ = 0;  // bytes_ before this were taken
  bool claimed_ = false;
  bool gone_ = false;
  bool finished_ = false;
  std::function<void()> ready_;
  std::function<void()> taken_;
  std::function<void()> delivered_;  // the finish's
};

}  // namespace zarn::framework
