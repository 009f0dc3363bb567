// A byte buffer that drops from the front in constant time: the scrollback and
// the pending output both keep "the newest N bytes", and moving the whole
// buffer on every cut would cost more than the terminal output itself. The
// unused front is reclaimed before the buffer would grow, and once it
// outgrows the live bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::pty {

class ByteQueue {
 public:
  explicit ByteQueue(std::size_t reserve = 0) { bytes_.reserve(reserve); }

  std::size_t size() const { return bytes_.size() - start_; }
  bool empty() const { return size() == 0; }
  const std::uint8_t* data() const { return bytes_.data() + start_; }
  std::span<const std::uint8_t> view() const { return {data(), size()}; }

  void append(std::span<const std::uint8_t> more) {
    if (start_ > 0 && (start_ >= size() || bytes_.size() + more.size() > bytes_.capacity())) compact();
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }
  void append(std::string_view more) {
    append({reinterpret_cast<const std::uint8_t*>(more.data()), more.size()});
  }
  void drop_front(std::size_t count) {
    start_ += count < size() ? count : size();
    if (start_ == bytes_.size()) clear();
  }
  // Keeps only the newest `count` bytes.
  void keep_newest(std::size_t count) {
    if (size() > count) drop_front(size() - count);
  }
  // Hands every byte over by swapping storage with `spare` (whose old
  // contents are dropped and whose room this queue reuses): no copy, no
  // allocation, however big the queue.
  void take_all(std::vector<std::uint8_t>& spare) {
    if (start_ > 0) compact();
    spare.clear();
    bytes_.swap(spare);
  }
  void clear() {
    bytes_.clear();
    start_ = 0;
  }

 private:
  void compact() {
    std::memmove(bytes_.data(), bytes_.data() + start_, size());
    bytes_.resize(size());
    start_ = 0;
  }

  std::vector<std::uint8_t> bytes_;
  std::size_t start_ = 0;
};

}  // namespace zarn::pty
