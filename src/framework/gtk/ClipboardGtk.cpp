#include "framework/gtk/ClipboardGtk.hpp"

#include <memory>
#include <string_view>

namespace zarn::framework {

namespace {

constexpr std::string_view kNotSupported =
    "The selected clipboard is not supported with the current system configuration.";

// Queued on the default main context, which only the main thread runs.
// (g_main_context_invoke would run the task at once on a thread that finds
// the context free, which is not the main thread.)
template <class F>
void on_main_thread(F task) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) {
        (*static_cast<F*>(data))();
        return G_SOURCE_REMOVE;
      },
      new F(std::move(task)), [](gpointer data) { delete static_cast<F*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

GtkClipboard* system_clipboard() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
}

void on_png(GtkClipboard*, GtkSelectionData* data, gpointer user) {
  std::unique_ptr<Clipboard::PngDone> done(static_cast<Clipboard::PngDone*>(user));
  // A clipboard with no image (empty, text only, or an owner that does not
  // answer in time) gives no data: that is "no image", not an error.
  gint length = data ? gtk_selection_data_get_length(data) : -1;
  if (length <= 0) {
    (*done)(std::optional<std::vector<std::uint8_t>>());
    return;
  }
  const guchar* bytes = gtk_selection_data_get_data(data);
  (*done)(std::optional(std::vector<std::uint8_t>(bytes, bytes + length)));
}

// GTK converts whatever text form the owner offers to UTF-8; no text form
// (or no owner) gives null.
void on_text(GtkClipboard*, const gchar* text, gpointer user) {
  std::unique_ptr<Clipboard::ReadTextDone> done(static_cast<Clipboard::ReadTextDone*>(user));
  (*done)(text ? std::optional<std::string>(text) : std::nullopt);
}

}  // namespace

ClipboardGtk::ClipboardGtk(GtkApplication* application) : application_(application) {
  if (application_) {
    g_object_ref(application_);
    shutdown_handler_ = g_signal_connect(application_, "shutdown", G_CALLBACK(on_shutdown), this);
  }
}

ClipboardGtk::~ClipboardGtk() {
  if (application_) {
    g_signal_handler_disconnect(application_, shutdown_handler_);
    g_object_unref(application_);
  }
}

void ClipboardGtk::read_png(PngDone done) {
  on_main_thread([done = std::move(done)]() mutable {
    GtkClipboard* clipboard = system_clipboard();
    if (!clipboard) {
      done(std::unexpected(std::string(kNotSupported)));
      return;
    }
    gtk_clipboard_request_contents(clipboard, gdk_atom_intern_static_string("image/png"), on_png,
                                   new PngDone(std::move(done)));
  });
}

void ClipboardGtk::read_text(ReadTextDone done) {
  on_main_thread([done = std::move(done)]() mutable {
    GtkClipboard* clipboard = system_clipboard();
    if (!clipboard) {
      done(std::unexpected(std::string(kNotSupported)));
      return;
    }
    gtk_clipboard_request_text(clipboard, on_text, new ReadTextDone(std::move(done)));
  });
}

void ClipboardGtk::write_text(std::string text, TextDone done) {
  on_main_thread([this, text = std::move(text), done = std::move(done)] {
    GtkClipboard* clipboard = system_clipboard();
    if (!clipboard) {
      done(std::unexpected(std::string(kNotSupported)));
      return;
    }
    gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
    // Every target we offer may be saved by the clipboard manager.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    owns_text_ = true;
    done({});
  });
}

void ClipboardGtk::store_for_exit(int timeout_ms) {
  GtkClipboard* clipboard = system_clipboard();
  if (!owns_text_ || !clipboard) return;
  GdkDisplay* display = gdk_display_get_default();
  if (!gdk_display_supports_clipboard_persistence(display)) return;
  // gtk_clipboard_store waits for the manager's answer in a loop of its own
  // for up to ten seconds. Our bound answers in the manager's place: the
  // same notice a manager sends when it is done ends that wait.
  struct Bound {
    GdkDisplay* display;
    bool fired = false;
  } bound{display};
  guint timer = g_timeout_add(
      static_cast<guint>(timeout_ms),
      [](gpointer data) {
        auto* b = static_cast<Bound*>(data);
        b->fired = true;
        if (GdkWindow* owner = gdk_selection_owner_get_for_display(b->display, GDK_SELECTION_CLIPBOARD))
          gdk_selection_send_notify_for_display(b->display, owner, gdk_atom_intern_static_string("CLIPBOARD_MANAGER"),
                                                gdk_atom_intern_static_string("SAVE_TARGETS"), GDK_NONE,
                                                GDK_CURRENT_TIME);
        return G_SOURCE_REMOVE;
      },
      &bound);
  gtk_clipboard_store(clipboard);
  if (!bound.fired) g_source_remove(timer);
  owns_text_ = false;
}

void ClipboardGtk::on_shutdown(GApplication*, gpointer self) { static_cast<ClipboardGtk*>(self)->store_for_exit(); }

}  // namespace zarn::framework
