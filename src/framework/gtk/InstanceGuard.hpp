// One running program per home. The session bus hands a second launch over
// to the first; these guard the cases it does not: without a bus, a lock in
// the data folder keeps a second instance off the same stores, and a first
// instance that holds the bus name but does not answer is named, instead of
// the hand-over hanging for its whole time-out.
#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace zarn::framework {

// Held for the life of the process (the descriptor is closed on exec, so a
// restart takes it again).
class InstanceLock {
 public:
  // Takes "<data_dir>/instance.lock"; the error says which process holds it.
  static std::expected<InstanceLock, std::string> take(const std::filesystem::path& data_dir);
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// How long the first instance has to answer a second launch.
inline constexpr int kFirstInstanceAnswerMs = 5000;

// When a process owns the application's bus name but does not answer within
// kFirstInstanceAnswerMs: the text to tell the user. Nothing when there is no
// bus, no owner, or it answers.
std::optional<std::string> unanswering_first_instance(const std::string& identifier);

// Says `text` on stderr and in a small dialog, then ends the process with 1.
[[noreturn]] void refuse_launch(const std::string& text);

}  // namespace zarn::framework
