// The program's logging front: every subsystem logs through these calls with
// a target ("zarnholt::pty", ...). The message is formatted on the calling
// thread; the installed backend decides (filter) and writes (queue + file).
// Before a backend is installed, and in tests that install none, lines are
// dropped.
#pragma once
#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>

namespace zarn::log {

enum class Level { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void write(Level level, std::string_view target, std::string_view message) = 0;
};

// Installs the process-wide backend (thread-safe; the old one is released).
void install(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> installed();

bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

template <class... Args>
void emit(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  auto backend = installed();
  if (!backend || !backend->enabled(level, target)) return;
  backend->write(level, target, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { emit(Level::Error, target, f, std::forward<Args>(a)...); }
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { emit(Level::Warn, target, f, std::forward<Args>(a)...); }
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { emit(Level::Info, target, f, std::forward<Args>(a)...); }
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { emit(Level::Debug, target, f, std::forward<Args>(a)...); }
template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { emit(Level::Trace, target, f, std::forward<Args>(a)...); }

}  // namespace zarn::log
