// "The other program" of the clipboard tests: a small GTK client on the same
// X display that puts an image or a text on the clipboard (and keeps it until
// its standard input closes), or reads the clipboard's text and prints it.
//   clipboard_peer image W H | text TEXT | read-text
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

gboolean on_stdin(GIOChannel*, GIOCondition, gpointer) {
  char buffer[64];
  if (read(0, buffer, sizeof buffer) <= 0) gtk_main_quit();
  return G_SOURCE_CONTINUE;
}

void hold_until_stdin_closes() {
  std::printf("ready\n");
  std::fflush(stdout);
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, nullptr);
  gtk_main();
}

void on_text(GtkClipboard*, const gchar* text, gpointer) {
  std::printf("%s", text ? text : "(none)");
  std::fflush(stdout);
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (argc == 4 && std::strcmp(argv[1], "image") == 0) {
    int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
    gdk_pixbuf_fill(pixbuf, 0x3366ccff);
    gtk_clipboard_set_image(clipboard, pixbuf);
    g_object_unref(pixbuf);
    hold_until_stdin_closes();
  } else if (argc == 3 && std::strcmp(argv[1], "text") == 0) {
    gtk_clipboard_set_text(clipboard, argv[2], -1);
    hold_until_stdin_closes();
  } else if (argc == 2 && std::strcmp(argv[1], "read-text") == 0) {
    gtk_clipboard_request_text(clipboard, on_text, nullptr);
    gtk_main();
  } else {
    return 2;
  }
  return 0;
}
