// The per-launch IPC key. Every frame of the main web view can post to the
// message handler, and WebKit does not say which frame posted, so the key is
// what tells the top frame's bridge apart from anything else: it is made fresh
// at every start, handed only to the bootstrap script (which keeps it in a
// closure) and compared in constant time.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace zarn::framework {

class LaunchKey {
 public:
  // 32 random bytes from the OS random source, as 64 lower-case hex digits.
  static std::expected<LaunchKey, std::string> generate();
  // A fixed key, for tests.
  explicit LaunchKey(std::string hex) : hex_(std::move(hex)) {}

  const std::string& text() const { return hex_; }
  // True only for exactly this key; the time taken does not depend on where
  // a wrong key first differs.
  bool matches(std::string_view candidate) const;

 private:
  std::string hex_;
};

}  // namespace zarn::framework
