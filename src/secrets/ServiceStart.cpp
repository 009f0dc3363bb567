// Whether a Secret Service answers on the session bus, starting one the way
// the desktop's own programs do where the bus can start it on demand.
#include <gio/gio.h>

#include "secrets/SecretBus.hpp"
#include "secrets/SecretService.hpp"

namespace zarn::secrets {

namespace {

// A keyring daemon started on demand may take a while on a loaded machine;
// longer than this it counts as none.
constexpr int kServiceStartLimitMs = 10000;

bool name_has_owner(GDBusConnection* bus) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "NameHasOwner", g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, kBusCallLimitMs, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// D-Bus activation: the bus starts the service its service files name, if
// any, and answers once it owns its name (or failed to start).
bool start_service(GDBusConnection* bus) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "StartServiceByName", g_variant_new("(su)", kServiceName, 0u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kServiceStartLimitMs,
                                                nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return name_has_owner(bus);
}

GDBusConnection* session_bus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  g_clear_error(&error);
  return bus;
}

}  // namespace

bool secret_service_running() {
  GDBusConnection* bus = session_bus();
  if (!bus) return false;
  bool owned = name_has_owner(bus);
  g_object_unref(bus);
  return owned;
}

bool secret_service_answers() {
  GDBusConnection* bus = session_bus();
  if (!bus) return false;
  bool answers = name_has_owner(bus) || start_service(bus);
  g_object_unref(bus);
  return answers;
}

}  // namespace zarn::secrets
