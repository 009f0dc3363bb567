// The system clipboard (the CLIPBOARD selection) on GTK. GtkClipboard may
// only be touched on the main thread, so every request hops there and asks
// asynchronously; the answer comes back through the request's callback. No
// request ever runs a nested main loop.
//
// Text this program puts on the clipboard stays available to others while it
// runs (GTK keeps the selection), and is handed to the desktop's clipboard
// manager when the application shuts down.
#pragma once
#include <gtk/gtk.h>

#include "framework/core/Clipboard.hpp"

namespace zarn::framework {

class ClipboardGtk final : public Clipboard {
 public:
  // `application` (may be null): its shutdown hands owned text to the
  // clipboard manager.
  explicit ClipboardGtk(GtkApplication* application);
  ~ClipboardGtk() override;
  ClipboardGtk(const ClipboardGtk&) = delete;
  ClipboardGtk& operator=(const ClipboardGtk&) = delete;

  void read_png(PngDone done) override;
  void read_text(ReadTextDone done) override;
  void write_text(std::string text, TextDone done) override;

  // Hands owned content to the clipboard manager, waiting at most about
  // `timeout_ms`; returns at once when no manager runs. Main thread only.
  void store_for_exit(int timeout_ms = 1500);

 private:
  static void on_shutdown(GApplication*, gpointer self);

  GtkApplication* application_ = nullptr;
  gulong shutdown_handler_ = 0;
  bool owns_text_ = false;
};

}  // namespace zarn::framework
