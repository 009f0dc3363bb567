// The one wait of the C++ tests: poll a predicate until it holds or a
// deadline passes. Tests never sleep to wait for an outcome.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace zarn::testing {

// Polls `done` until it holds or `timeout` passes; true when it held.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // poll interval, not a wait for an outcome
  }
  return true;
}

}  // namespace zarn::testing
