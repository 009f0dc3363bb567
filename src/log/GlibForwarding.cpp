/*
 * Receives GLib's structured log records, picks the domain and message out of their fields and
 * passes them to the program's own write with a matching level. GLib calls write_glib_record
 * itself once forward_glib_logs has registered it.
 */
#include "log/GlibForwarding.hpp"

#include <glib.h>

#include <cstring>
#include <mutex>
#include <string_view>

#include "framework/core/Log.hpp"

namespace zarn::log {

namespace {

Level level_of(GLogLevelFlags flags) {
  // Flags can carry several bits, so the gravest level is tested first.
  if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return Level::Error;
  if (flags & G_LOG_LEVEL_WARNING) return Level::Warn;
  if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) return Level::Info;
  return Level::Debug;
}

std::string_view field_text(const GLogField& field) {
  if (!field.value) return {};
  const char* text = static_cast<const char*>(field.value);
  // A negative length marks NUL-terminated text; otherwise the value need not end with a NUL and
  // the length counts.
  return field.length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(field.length));
}

GLogWriterOutput write_glib_record(GLogLevelFlags flags, const GLogField* fields, gsize count, gpointer) {
  std::string_view domain, message;
  // Fields are found by key, whatever their order; other keys are ignored.
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = field_text(fields[i]);
    else if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = field_text(fields[i]);
  }
  // The domain names the library ("GLib-GIO"); records without one are GLib's own.
  write(level_of(flags), domain.empty() ? std::string_view("glib") : domain, message);
  // Tells GLib the record is dealt with, even when the filter dropped it.
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void forward_glib_logs() {
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_writer_func(write_glib_record, nullptr, nullptr); });
}

}  // namespace zarn::log
