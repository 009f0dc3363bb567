/*
 * Keeps two instances apart in two ways. One takes an advisory lock on a file in the data folder
 * and writes the holder's process id there, which a losing process reads back for its error text.
 * The other asks the session bus whether the application id has an owner and, if so, waits a
 * limited time for that owner to answer a small call. Both give back text instead of ending the
 * process; refuse_launch shows such a text and exits.
 */
#include "framework/gtk/InstanceGuard.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "framework/core/Log.hpp"

namespace zarn::framework {

namespace {
constexpr const char* kLogTarget = "zarn_framework::instance";
constexpr const char* kLockName = "instance.lock";

// Reads from offset 0, at most 31 bytes, so "4321\n" gives "process 4321". An empty file, as in
// the moment between the holder's lock and its write, gives "another process".
std::string read_holder(int fd) {
  char text[32] = {};
  ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return "another process";
  std::string pid(text, static_cast<std::size_t>(got));
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid.empty() ? "another process" : "process " + pid;
}

// GApplication's object path for an application id.
std::string application_path(const std::string& identifier) {
  // For example "org.example.my-app" becomes "/org/example/my_app"; a D-Bus object path may not
  // contain dots or hyphens.
  std::string path = "/" + identifier;
  for (char& c : path) {
    if (c == '.') c = '/';
    else if (c == '-') c = '_';
  }
  return path;
}

std::optional<guint32> owner_pid(GDBusConnection* bus, const std::string& name) {
  // The bus itself answers this call, so it works even while the owner of the name is stuck.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
      g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (!reply) return std::nullopt;
  guint32 pid = 0;
  g_variant_get(reply, "(u)", &pid);
  g_variant_unref(reply);
  return pid;
}
}  // namespace

std::expected<InstanceLock, std::string> InstanceLock::take(const std::filesystem::path& data_dir) {
  std::error_code ignored;
  std::filesystem::create_directories(data_dir, ignored);
  auto path = data_dir / kLockName;
  // Opened without O_TRUNC, because the lock is not won yet: truncating here would wipe the
  // process id of a running holder.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Without the lock file the stores are not guarded, but a folder that
    // refuses it refuses the stores too; the start goes on.
    log::warn(kLogTarget, "cannot open {}: {}; a second instance is not kept off", path.string(), std::strerror(errno));
    return InstanceLock(-1);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved because the pread and close below may change errno. Only EWOULDBLOCK means that
    // another holder exists; after any other failure the start goes on with an InstanceLock of -1,
    // which holds nothing.
    int error = errno;
    std::string holder = error == EWOULDBLOCK ? read_holder(fd) : std::string();
    ::close(fd);
    if (error != EWOULDBLOCK) {
      log::warn(kLogTarget, "cannot lock {}: {}", path.string(), std::strerror(error));
      return InstanceLock(-1);
    }
    return std::unexpected("Zarn is already running on this home (" + holder + ") and keeps its data in " +
                           data_dir.string() + "; a second instance would overwrite it. Use the running one.");
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
    log::warn(kLogTarget, "cannot write the process id into {}", path.string());
  return InstanceLock(fd);
}

// The source gives up its descriptor; otherwise its destructor would close it and drop the lock
// that the new object relies on.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> unanswering_first_instance(const std::string& identifier) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return std::nullopt;
  std::optional<std::string> text;
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", identifier.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  gboolean has_owner = FALSE;
  if (owned) {
    g_variant_get(owned, "(b)", &has_owner);
    g_variant_unref(owned);
  }
  if (has_owner) {
    // A property of the application object: answered by the first
    // instance's main loop, which is what a hand-over needs.
    GError* error = nullptr;
    // NO_AUTO_START keeps the bus from launching the program if the owner vanishes after the check
    // above.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, identifier.c_str(), application_path(identifier).c_str(), "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.gtk.Application", "Busy"), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        kFirstInstanceAnswerMs, nullptr, &error);
    if (reply) g_variant_unref(reply);
    // Only a time-out counts as no answer. Any other error, such as a reply that the property is
    // unknown, leaves the text empty.
    if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
      auto pid = owner_pid(bus, identifier);
      std::string who = pid ? "process " + std::to_string(*pid) : "another process";
      text = "Zarn is already running (" + who + ") but did not answer within " +
             std::to_string(kFirstInstanceAnswerMs / 1000) +
             " s. It may be stuck: end it (kill " + (pid ? std::to_string(*pid) : std::string("it")) +
             ") and start Zarn again.";
    }
    if (error) g_error_free(error);
  }
  g_object_unref(bus);
  return text;
}

void refuse_launch(const std::string& text) {
  log::error(kLogTarget, "{}", text);
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                             text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Zarn is already running");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // _exit skips the exit handlers that would flush stdio, and static destructors too, so buffered
  // output is written out first.
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace zarn::framework
