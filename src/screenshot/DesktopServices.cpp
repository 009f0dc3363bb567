/*
 * Takes whole-desktop screenshots over D-Bus, either from GNOME Shell or from the desktop portal,
 * and decodes the PNG file each produces. Both open their own bus connection under a private main
 * context. The shell call returns its result directly, while the portal first returns a request
 * handle and later sends a Response signal, which is received by running that context until the
 * answer or a timer arrives.
 */
#include "screenshot/DesktopServices.hpp"

#include <gio/gio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fmt/format.h>
#include <memory>
#include <random>

#include "screenshot/PngCodec.hpp"

namespace zarn::screenshot {

namespace {

// Takes ownership of the error and frees it; null gives a general text.
std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "unknown D-Bus error";
  if (error) g_error_free(error);
  return text;
}

// A private main context made current for this thread while a capture runs:
// the Response signal of the portal is delivered to it and nowhere else.
class ThreadContext {
 public:
  // GDBus delivers signals to the context that is the thread default at the time of subscribing,
  // so this object must exist before any subscription. Declared before the connection, it is also
  // destroyed after it.
  ThreadContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
  ~ThreadContext() {
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }
  GMainContext* get() const { return context_; }

 private:
  GMainContext* context_;
};

struct Connection {
  GDBusConnection* bus = nullptr;
  ~Connection() {
    if (bus) {
      // Closing ends this private connection at once instead of leaving that to the last unref.
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
  }
};

std::expected<void, std::string> connect(const BusCaptureOptions& options, Connection& out) {
  GError* error = nullptr;
  gchar* address = options.bus_address.empty() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error)
                                               : g_strdup(options.bus_address.c_str());
  if (!address) return std::unexpected("no session bus: " + take_error(error));
  // The message bus flag makes GDBus register with the bus and obtain the unique name that the
  // portal request path is built from.
  out.bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  if (!out.bus) return std::unexpected("could not connect to the session bus: " + take_error(error));
  return {};
}

std::string random_token() {
  std::random_device device;
  // Padded to eight hex digits, so a value of 42 gives "zarn0000002a"; only letters and digits
  // appear, as an object path element requires.
  return fmt::format("zarn{:08x}", device());
}

struct PortalWait {
  std::string portal;  // unique bus name of the portal; others are ignored
  bool answered = false;
  // Starts as a failure code, so only a received answer can set it to 0, the success value.
  guint32 response = 2;
  std::string uri;
};

void on_response(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
  auto* wait = static_cast<PortalWait*>(data);
  if (wait->answered || !sender || wait->portal != sender) return;
  // The type is checked first because g_variant_get requires a value that matches its format.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &wait->response, &results);
  const gchar* uri = nullptr;
  // "&s" borrows the string from results, so it is copied before results is released.
  if (g_variant_lookup(results, "uri", "&s", &uri) && uri) wait->uri = uri;
  g_variant_unref(results);
  wait->answered = true;
}

gboolean on_timeout(gpointer data) {
  *static_cast<bool*>(data) = true;
  // Removes the source after one run; the waiting loop still holds its reference and releases it
  // later.
  return G_SOURCE_REMOVE;
}

}  // namespace

std::expected<RgbaImage, std::string> capture_with_gnome_shell(const BusCaptureOptions& options) {
  ThreadContext context;
  Connection connection;
  if (auto ok = connect(options, connection); !ok) return std::unexpected(ok.error());
  std::string folder = (options.temp_dir.empty() ? std::filesystem::temp_directory_path() : options.temp_dir) /
                       "zarn-shot-XXXXXX";
  // mkdtemp replaces the X characters in place, so folder holds the real name afterwards, and
  // creates the folder for this user only.
  if (!mkdtemp(folder.data())) return std::unexpected(fmt::format("could not make a folder for the screenshot: {}", g_strerror(errno)));
  std::string file = folder + "/screen.png";
  GError* error = nullptr;
  // Without auto-start, a desktop that has no such service answers with an error instead of having
  // one launched. The call waits at most 10 seconds.
  GVariant* reply = g_dbus_connection_call_sync(
      connection.bus, "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
      "Screenshot", g_variant_new("(bbs)", FALSE, FALSE, file.c_str()), G_VARIANT_TYPE("(bs)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr, &error);
  std::expected<RgbaImage, std::string> image = std::unexpected(std::string());
  if (!reply) {
    image = std::unexpected(take_error(error));
  } else {
    gboolean success = FALSE;
    const gchar* used = nullptr;
    g_variant_get(reply, "(b&s)", &success, &used);
    // The service may report the file name it really used; an empty one means the requested name.
    // The name is borrowed from reply, so decoding comes before the unref.
    image = success ? decode_png_file(used && *used ? used : file.c_str())
                    : std::unexpected<std::string>("the GNOME Shell screenshot service reported a failure");
    g_variant_unref(reply);
  }
  // Runs after success and failure alike. The results are ignored, since the file may never have
  // been written.
  unlink(file.c_str());
  rmdir(folder.c_str());
  return image;
}

std::expected<RgbaImage, std::string> capture_with_portal(const BusCaptureOptions& options) {
  ThreadContext context;
  Connection connection;
  if (auto ok = connect(options, connection); !ok) return std::unexpected(ok.error());

  // The request's object path is known before the call, so the answer
  // cannot arrive before we listen for it.
  std::string sender = g_dbus_connection_get_unique_name(connection.bus) + 1;
  for (char& c : sender)
    if (c == '.') c = '_';
  const std::string token = random_token();
  std::string request_path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
  PortalWait wait;
  auto subscribe = [&](const std::string& path) {
    return g_dbus_connection_signal_subscribe(connection.bus, nullptr, "org.freedesktop.portal.Request", "Response",
                                              path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, &wait,
                                              nullptr);
  };
  // Signals are only queued on the private context until the loop below runs it, so wait.portal
  // can still be filled in after this point.
  guint subscription = subscribe(request_path);

  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  // The token must be the one used in request_path, or the answer would come on another path.
  g_variant_builder_add(&builder, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&builder, "{sv}", "interactive", g_variant_new_boolean(FALSE));
  GError* error = nullptr;
  // The 10 seconds cover only the handing over of the request; the time the user may take is
  // limited by portal_timeout_ms.
  GVariant* reply = g_dbus_connection_call_sync(
      connection.bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Screenshot", "Screenshot", g_variant_new("(sa{sv})", "", &builder),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (!reply) {
    g_dbus_connection_signal_unsubscribe(connection.bus, subscription);
    return std::unexpected(take_error(error));
  }
  const gchar* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  // Older portals pick their own path; follow it.
  if (handle && request_path != handle) {
    g_dbus_connection_signal_unsubscribe(connection.bus, subscription);
    // Copies the handle, which is borrowed from reply, before reply is released.
    request_path = handle;
    subscription = subscribe(request_path);
  }
  g_variant_unref(reply);
  // Only the portal itself may answer: another program on the bus could
  // otherwise name any image file of this user as "the screenshot".
  if (GVariant* owner = g_dbus_connection_call_sync(
          connection.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
          g_variant_new("(s)", "org.freedesktop.portal.Desktop"), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 10000,
          nullptr, nullptr)) {
    const gchar* name = nullptr;
    g_variant_get(owner, "(&s)", &name);
    // If the owner lookup fails, the name stays empty, no sender matches and the wait ends by
    // timeout.
    wait.portal = name ? name : "";
    g_variant_unref(owner);
  }

  bool timed_out = false;
  GSource* timer = g_timeout_source_new(static_cast<guint>(options.portal_timeout_ms));
  g_source_set_callback(timer, on_timeout, &timed_out, nullptr);
  // The timer must sit on the private context: the loop blocks on that context alone, and the
  // timer is what ends it when no answer comes.
  g_source_attach(timer, context.get());
  while (!wait.answered && !timed_out) g_main_context_iteration(context.get(), TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  // Needed before wait goes out of scope, as the callback writes into it.
  g_dbus_connection_signal_unsubscribe(connection.bus, subscription);

  if (!wait.answered) return std::unexpected("the screenshot portal did not answer in time");
  if (wait.response == 1) return std::unexpected("the screenshot was cancelled");
  if (wait.response != 0) return std::unexpected(fmt::format("the screenshot portal failed (response {})", wait.response));
  gchar* filename = g_filename_from_uri(wait.uri.c_str(), nullptr, &error);
  if (!filename) return std::unexpected("the screenshot portal answered an unusable file: " + take_error(error));
  auto image = decode_png_file(filename);
  g_free(filename);
  return image;
}

}  // namespace zarn::screenshot
