// A log backend that keeps every line in memory, so a test can look for a
// warning, and for what must never appear in any line.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/Log.hpp"

namespace zarn::testing {

class CapturedLog : public log::Backend {
 public:
  struct Line {
    log::Level level;
    std::string target, message;
  };
  bool enabled(log::Level, std::string_view) const override { return true; }
  void write(log::Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(target), std::string(message)});
  }
  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool mentions(const std::string& text) const {
    for (const auto& line : lines())
      if (line.message.find(text) != std::string::npos || line.target.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace zarn::testing
