// GLib's records reach the installed backend with their level and domain.
#include <gtest/gtest.h>
#include <glib.h>

#include <mutex>
#include <vector>

#include "framework/core/Log.hpp"
#include "log/GlibForwarding.hpp"

namespace {

using zarn::log::Level;

// Holds its own strings because write only gets views. The defaulted comparison lets the whole
// sequence be checked at once, order included.
struct Seen {
  Level level;
  std::string target, message;
  bool operator==(const Seen&) const = default;
};

class CapturingBackend : public zarn::log::Backend {
 public:
  bool enabled(Level, std::string_view) const override { return true; }
  void write(Level level, std::string_view target, std::string_view message) override {
    // GLib can log from any thread, so the list is guarded.
    std::lock_guard lock(mutex);
    seen.push_back({level, std::string(target), std::string(message)});
  }
  std::mutex mutex;
  std::vector<Seen> seen;
};

TEST(GlibForwarding, RecordsKeepLevelAndDomain) {
  auto backend = std::make_shared<CapturingBackend>();
  // The test keeps its own shared pointer, so the records remain readable after the backend is
  // replaced by null.
  zarn::log::install(backend);
  zarn::log::forward_glib_logs();
  zarn::log::forward_glib_logs();  // a second call must not replace or abort

  g_log("GLib-GIO", G_LOG_LEVEL_WARNING, "warned %d", 1);
  g_log("Gtk", G_LOG_LEVEL_CRITICAL, "critical");
  g_log("Soup", G_LOG_LEVEL_MESSAGE, "message");
  g_log("Soup", G_LOG_LEVEL_INFO, "info");
  g_log("WebKit", G_LOG_LEVEL_DEBUG, "debug");
  g_log(nullptr, G_LOG_LEVEL_WARNING, "no domain");
  zarn::log::install(nullptr);

  // GLib's critical becomes Error, message and info both become Info, and a null domain becomes
  // "glib". G_LOG_LEVEL_ERROR has no row because g_log aborts the process on it.
  EXPECT_EQ(backend->seen, (std::vector<Seen>{{Level::Warn, "GLib-GIO", "warned 1"},
                                              {Level::Error, "Gtk", "critical"},
                                              {Level::Info, "Soup", "message"},
                                              {Level::Info, "Soup", "info"},
                                              {Level::Debug, "WebKit", "debug"},
                                              {Level::Warn, "glib", "no domain"}}));
}

}  // namespace
