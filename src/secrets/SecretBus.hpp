// What the files of the Secret Service side share: its bus name, the limit
// of one bus call, and the session bus calls made without libsecret.
#pragma once
#include <gio/gio.h>

#include <string>

namespace zarn::secrets {

inline constexpr const char* kServiceName = "org.freedesktop.secrets";
inline constexpr int kBusCallLimitMs = 3000;

// The error's text, freeing it.
inline std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "unknown Secret Service error";
  if (error) g_error_free(error);
  return text;
}

// A call of the service that never starts it.
inline GVariant* call_service(GDBusConnection* bus, const char* path, const char* interface, const char* method,
                              GVariant* args, const GVariantType* reply_type, GError** error) {
  return g_dbus_connection_call_sync(bus, kServiceName, path, interface, method, args, reply_type,
                                     G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusCallLimitMs, nullptr, error);
}

}  // namespace zarn::secrets
