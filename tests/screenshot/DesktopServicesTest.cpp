// The Wayland capture methods against stand-ins on a private session bus:
// a GNOME Shell screenshot service (that refuses, as current GNOME does for
// other programs, or writes the file) and a desktop portal (that answers
// success, cancel, or success after a forged answer from another program).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "Servers.hpp"
#include "screenshot/PngCodec.hpp"
#include "screenshot/ScreenCaptures.hpp"
#include "screenshot/WaylandScreen.hpp"
#include "support/ScratchDir.hpp"

namespace zarn::screenshot {
namespace {

// Captures through the Wayland screen while fake D-Bus services answer on a private bus.
// FakeDesktop registers the services on its own thread, whose main loop handles incoming calls
// while the test thread blocks in the capture. Shell and Portal choose how each service behaves.
// The images differ in size and red value, so the saved capture reveals which service supplied it.
enum class Shell { Refuse, Write };
// Absent means the portal's name is never requested on the bus. ForgedFirst sends a success signal
// from a second connection ahead of the real one.
enum class Portal { Absent, Success, Cancel, ForgedFirst };

// run() picks the interfaces by position, shell first and portal second, so their order here
// matters. GDBus checks incoming arguments against these signatures before on_call runs, which is
// why the handlers can unpack them with fixed formats.
const char kIntrospection[] = R"(<node>
  <interface name="org.gnome.Shell.Screenshot">
    <method name="Screenshot"><arg type="b" direction="in"/><arg type="b" direction="in"/>
      <arg type="s" direction="in"/><arg type="b" direction="out"/><arg type="s" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="Screenshot"><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/></method>
  </interface>
</node>)";

// Opens a new connection each time instead of sharing one, so two calls give two different unique
// names on the bus. The forged answer depends on that. Errors are not reported; a failure gives
// null.
GDBusConnection* connect_to(const std::string& address) {
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

// The call is synchronous, so the bus has dealt with the request by the time this returns.
void own(GDBusConnection* bus, const char* name) {
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "RequestName", g_variant_new("(su)", name, 4u), nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (r) g_variant_unref(r);
}

// The stand-in services, on a thread and main context of their own.
class FakeDesktop {
 public:
  FakeDesktop(const std::string& address, Shell shell, Portal portal, std::string shell_png, std::string portal_png,
              std::string forged_png)
      : address_(address), shell_(shell), portal_(portal), shell_png_(std::move(shell_png)),
        portal_png_(std::move(portal_png)), forged_png_(std::move(forged_png)) {
    std::promise<void> ready;
    auto started = ready.get_future();
    // The thread starts in the body because thread_ is declared before context_, loop_ and the
    // connections. Started from the initialiser list, it could store its values before their null
    // initialisers ran and lose them.
    thread_ = std::thread([this, &ready] { run(ready); });
    // Holds the constructor until the names are requested, so a capture does not begin before the
    // services are there. It also keeps the local promise alive while the thread still needs it.
    started.wait();
  }
  ~FakeDesktop() {
    // The thread has owned context_ since run() pushed it, so the quit is queued and carried out
    // by the loop itself. A direct quit could fall between set_value and g_main_loop_run, be lost,
    // and leave join() waiting forever.
    g_main_context_invoke(context_, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; }, loop_);
    thread_.join();
  }

 private:
  void run(std::promise<void>& ready) {
    context_ = g_main_context_new();
    // GDBus delivers method calls to the context that was the thread's default when the object was
    // registered, so this must come before the registrations.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    bus_ = connect_to(address_);
    forger_ = connect_to(address_);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a client that finds the name also
    // finds the object.
    g_dbus_connection_register_object(bus_, "/org/gnome/Shell/Screenshot", node->interfaces[0], &vtable, this, nullptr, nullptr);
    own(bus_, "org.gnome.Shell.Screenshot");
    if (portal_ != Portal::Absent) {
      g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", node->interfaces[1], &vtable, this,
                                        nullptr, nullptr);
      own(bus_, "org.freedesktop.portal.Desktop");
    }
    // Comes after the requests for the names, because the constructor returns on this signal.
    ready.set_value();
    g_main_loop_run(loop_);
    // Reached only after the quit. The cleanup stays on this thread because the default context
    // has to be popped by the thread that pushed it.
    g_dbus_node_info_unref(node);
    g_object_unref(forger_);
    g_object_unref(bus_);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  static void on_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar* interface, const gchar*,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeDesktop*>(data);
    // Both objects share this handler, and the interface name tells them apart.
    if (std::string_view(interface) == "org.gnome.Shell.Screenshot") self->shell_call(parameters, invocation);
    else self->portal_call(sender, parameters, invocation);
  }

  void shell_call(GVariant* parameters, GDBusMethodInvocation* invocation) {
    if (shell_ == Shell::Refuse) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                 "Screenshot is not allowed");
      return;
    }
    const gchar* file = nullptr;
    // The "&s" format borrows the string from parameters, so it is not freed here.
    g_variant_get(parameters, "(bb&s)", nullptr, nullptr, &file);
    // Writes to the path the caller chose. Without options copy_file does not overwrite, so that
    // path must not exist yet.
    std::filesystem::copy_file(shell_png_, file);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(bs)", TRUE, file));
  }

  void portal_call(const gchar* sender, GVariant* parameters, GDBusMethodInvocation* invocation) {
    GVariant* options = nullptr;
    // The "@" format returns a new reference to the options, released below. The token is borrowed
    // from them, so the path has to be built before that release.
    g_variant_get(parameters, "(&s@a{sv})", nullptr, &options);
    const gchar* token = "t";
    g_variant_lookup(options, "handle_token", "&s", &token);
    // Builds the request path as the portal interface defines it: the sender without its colon,
    // dots turned into underscores, then the token. Sender ":1.7" with token "t" ends in
    // "request/1_7/t". A client can work this out beforehand and subscribe before it calls.
    std::string name = sender + 1;
    for (char& c : name)
      if (c == '.') c = '_';
    std::string path = "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
    g_variant_unref(options);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    if (portal_ == Portal::ForgedFirst) {
      // The forged signal has the same path, name and success code as a real one. Only the sending
      // connection differs, so that is what the capture code has to check.
      emit(forger_, sender, path, 0, forged_png_);
      // A round trip to the bus: the forged answer is now ahead of ours.
      GVariant* id = g_dbus_connection_call_sync(forger_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (id) g_variant_unref(id);
    }
    // Response 1 stands for a cancel and 0 for success.
    emit(bus_, sender, path, portal_ == Portal::Cancel ? 1 : 0, portal_png_);
  }

  static void emit(GDBusConnection* from, const gchar* to, const std::string& path, guint32 response,
                   const std::string& png) {
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    // Only a success carries a uri; a cancel sends an empty dictionary.
    if (response == 0) {
      gchar* uri = g_filename_to_uri(png.c_str(), nullptr, nullptr);
      g_variant_builder_add(&results, "{sv}", "uri", g_variant_new_string(uri));
      g_free(uri);
    }
    // The signal is addressed to the caller alone instead of being broadcast. Building the tuple
    // consumes the results builder, so it needs no clearing.
    g_dbus_connection_emit_signal(from, to, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(ua{sv})", response, &results), nullptr);
    g_dbus_connection_flush_sync(from, nullptr, nullptr);
  }

  std::string address_;
  Shell shell_;
  Portal portal_;
  std::string shell_png_, portal_png_, forged_png_;
  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  GDBusConnection* forger_ = nullptr;
};

// The stream is a temporary that closes at the end of its statement, so the file is complete
// before its path is returned.
std::string write_png(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h, std::uint8_t red) {
  RgbaImage image(w, h);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = red;
    image.pixels[i + 3] = 255;
  }
  auto png = *encode_png(image);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return path.string();
}

TEST(WaylandMethods, EachFallsThroughToTheNext) {
  struct Row {
    const char* why;
    Shell shell;
    Portal portal;
    std::uint32_t width;  // 0: fails
    std::uint8_t red;
    const char* error;
  } rows[] = {
      {"the shell service writes the file", Shell::Write, Portal::Success, 30, 10, nullptr},
      {"the shell refuses; the portal answers", Shell::Refuse, Portal::Success, 40, 20, nullptr},
      {"an answer from another program is ignored", Shell::Refuse, Portal::ForgedFirst, 40, 20, nullptr},
      {"the user cancels the portal", Shell::Refuse, Portal::Cancel, 0, 0, "portal: the screenshot was cancelled;"},
      {"no portal either", Shell::Refuse, Portal::Absent, 0, 0, "no screen capture method worked: GNOME Shell: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    testing::ScratchDir scratch;
    testing::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    // Points the Wayland client at a socket that does not exist, so a compositor on the
    // developer's machine cannot serve the capture and the bus services have to. It must be set
    // before the screen is opened.
    setenv("WAYLAND_DISPLAY", (scratch / "no-compositor").c_str(), 1);
    // The shell's image is 30 wide with red 10, the portal's 40 with red 20, and the forged one 50
    // with red 99. If the forged answer were accepted, both the width and the red check would
    // fail.
    FakeDesktop desktop(bus.address(), row.shell, row.portal, write_png(scratch / "shell.png", 30, 20, 10),
                        write_png(scratch / "portal.png", 40, 25, 20), write_png(scratch / "forged.png", 50, 25, 99));
    auto screen = open_wayland_screen(BusCaptureOptions{bus.address(), scratch.path(), 10000});
    AppPaths paths;
    paths.data_dir = scratch / "data";
    auto capture = capture_full(paths, *screen);
    if (row.width == 0) {
      ASSERT_FALSE(capture);
      EXPECT_NE(capture.error().find(row.error), std::string::npos) << capture.error();
      continue;
    }
    ASSERT_TRUE(capture) << capture.error();
    EXPECT_EQ(capture->width, row.width);
    auto saved = decode_png_file(capture->path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixel(0, 0)[0], row.red);
    // The shell service's file lived in a folder of ours, now gone.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
      EXPECT_EQ(entry.path().filename().string().rfind("zarn-shot-", 0), std::string::npos);
  }
}

TEST(WaylandMethods, RegionCropsTheWholeDesktopImage) {
  testing::ScratchDir scratch;
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  // The empty paths are never opened: a refusing shell copies no file, and this portal sends no
  // forged answer.
  FakeDesktop desktop(bus.address(), Shell::Refuse, Portal::Success, "", write_png(scratch / "portal.png", 40, 25, 20), "");
  auto screen = open_wayland_screen(BusCaptureOptions{bus.address(), scratch.path(), 10000});
  AppPaths paths;
  paths.data_dir = scratch / "data";
  // The portal's image is 40 by 25. Starting at 30, 20, only 10 columns and 5 rows remain of the
  // 100 by 100 requested.
  auto capture = capture_region(paths, *screen, 30, 20, 100, 100);
  ASSERT_TRUE(capture) << capture.error();
  EXPECT_EQ(capture->width, 10u);
  EXPECT_EQ(capture->height, 5u);
}

}  // namespace
}  // namespace zarn::screenshot
