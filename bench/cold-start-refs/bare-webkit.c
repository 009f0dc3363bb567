/* The bare reference window: GTK 3 and WebKitGTK 4.1, one window whose web
 * view loads a trivial page from a custom URI scheme. The page tells the
 * native side after the frame that shows it has been drawn (the second
 * animation frame), and the native side prints the same start-up lines the
 * program prints with ZARN_STARTUP_MARKS=1, so both are measured the same
 * way. Runs until it gets SIGTERM or its window is closed. */
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char page[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title>"
    "<style>body{margin:0;background:#101418;color:#d8dee9;font:14px sans-serif}"
    "main{padding:24px}</style></head><body><main>A bare web view.</main><script>"
    "requestAnimationFrame(() => requestAnimationFrame(() =>"
    " window.webkit.messageHandlers.mark.postMessage('main-view-painted')));"
    "</script></body></html>";

/* With BARE_WEBKIT_FIELD=1 the page holds one focused text field, whose
 * caret blinks: what a focused field's caret costs (bench/idle). */
static const char field_page[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title>"
    "<style>body{margin:0;background:#101418;color:#d8dee9;font:14px sans-serif}"
    "main{padding:24px}textarea{width:90%;height:80vh}</style></head><body><main><textarea autofocus></textarea></main><script>"
    "requestAnimationFrame(() => requestAnimationFrame(() =>"
    " window.webkit.messageHandlers.mark.postMessage('main-view-painted')));"
    "</script></body></html>";

static void print_mark(const char *stage) {
  fprintf(stderr, "zarn-startup %s %.3f\n", stage, g_get_real_time() / 1000.0);
  fflush(stderr);
}

static void serve(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  const char *text = g_getenv("BARE_WEBKIT_FIELD") ? field_page : page;
  gssize length = (gssize)strlen(text);
  GInputStream *body = g_memory_input_stream_new_from_data(text, length, NULL);
  webkit_uri_scheme_request_finish(request, body, length, "text/html");
  g_object_unref(body);
}

static void on_mark(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  (void)manager;
  (void)result;
  (void)data;
  print_mark("main-view-painted");
}

static gboolean on_term(gpointer loop) {
  gtk_main_quit();
  (void)loop;
  return G_SOURCE_REMOVE;
}

int main(int argc, char **argv) {
  print_mark("main");
  gtk_init(&argc, &argv);
  WebKitWebContext *context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bare");

  WebKitUserContentManager *content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "mark");
  g_signal_connect(content, "script-message-received::mark", G_CALLBACK(on_mark), NULL);

  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, NULL));
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://page/index.html");
  g_unix_signal_add(SIGTERM, on_term, NULL);
  gtk_main();
  return 0;
}
