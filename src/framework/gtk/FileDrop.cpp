// Files dragged from the desktop onto the main view. The view would navigate
// to a dropped file; instead the drag is taken over here whenever it comes
// from outside the app and offers "text/uri-list", and the page hears about
// it as "zarn://drag-drop" events (over, drop with the local paths, leave),
// positions in physical pixels. Drags inside the page stay the engine's.
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Json.hpp"
#include "framework/gtk/MainWindow.hpp"

namespace zarn::framework {

namespace {
constexpr const char* kDragDropEvent = "zarn://drag-drop";
constexpr const char* kUriList = "text/uri-list";
constexpr guint kUriListInfo = 0x7a61;
}  // namespace

struct FileDrop {
  WebKitWebView* view = nullptr;
  EventBus* events = nullptr;
  std::vector<gulong> handlers;
  guint pending_leave = 0;  // GTK reports a leave right before every drop
  int last_x = 0, last_y = 0;
};

namespace {

bool offers_files(GtkWidget* widget, GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context)) return false;  // a drag inside the app
  (void)widget;
  GdkAtom uri_list = gdk_atom_intern_static_string(kUriList);
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
  return false;
}

json position(FileDrop* drop, int x, int y) {
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(drop->view));
  return json{{"x", x * scale}, {"y", y * scale}};
}

void emit(FileDrop* drop, const char* type, json where, std::vector<std::string> paths) {
  drop->events->emit(kDragDropEvent, json{{"paths", std::move(paths)}, {"position", std::move(where)}, {"type", type}});
}

void cancel_leave(FileDrop* drop) {
  if (drop->pending_leave) g_source_remove(drop->pending_leave);
  drop->pending_leave = 0;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto* drop = static_cast<FileDrop*>(data);
  if (!offers_files(widget, context)) return FALSE;
  cancel_leave(drop);
  drop->last_x = x;
  drop->last_y = y;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  emit(drop, "over", position(drop, x, y), {});
  return TRUE;  // handled: the engine never sees a file drag
}

gboolean report_leave(gpointer data) {
  auto* drop = static_cast<FileDrop*>(data);
  drop->pending_leave = 0;
  emit(drop, "leave", position(drop, drop->last_x, drop->last_y), {});
  return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto* drop = static_cast<FileDrop*>(data);
  if (!offers_files(widget, context)) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // Wait one turn: when a drop follows, it cancels this leave.
  cancel_leave(drop);
  drop->pending_leave = g_idle_add(report_leave, drop);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto* drop = static_cast<FileDrop*>(data);
  if (!offers_files(widget, context)) return FALSE;
  cancel_leave(drop);
  drop->last_x = x;
  drop->last_y = y;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection, guint,
             guint time, gpointer data) {
  auto* drop = static_cast<FileDrop*>(data);
  if (gtk_drag_get_source_widget(context) ||
      gtk_selection_data_get_target(selection) != gdk_atom_intern_static_string(kUriList))
    return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** uri = uris; *uri; ++uri) {
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  (void)x;
  (void)y;
  emit(drop, "drop", position(drop, drop->last_x, drop->last_y), std::move(paths));
  gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace

FileDrop* attach_file_drop(WebKitWebView* view, EventBus* events) {
  auto* drop = new FileDrop{view, events, {}, 0, 0, 0};
  // The view is already a drop target; make sure it accepts file lists.
  GtkTargetList* targets = gtk_drag_dest_get_target_list(GTK_WIDGET(view));
  if (targets) gtk_target_list_add(targets, gdk_atom_intern_static_string(kUriList), 0, kUriListInfo);
  drop->handlers.push_back(g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), drop));
  drop->handlers.push_back(g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), drop));
  drop->handlers.push_back(g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), drop));
  drop->handlers.push_back(g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), drop));
  return drop;
}

void detach_file_drop(FileDrop* drop) {
  if (!drop) return;
  cancel_leave(drop);
  for (gulong id : drop->handlers)
    if (drop->view && g_signal_handler_is_connected(drop->view, id)) g_signal_handler_disconnect(drop->view, id);
  delete drop;
}

}  // namespace zarn::framework
