// Downloads in the web engine's contexts. A browser pane's download asks
// first: the desktop's file chooser opens in the Downloads folder with the
// name the site suggests; nothing is written before the user's yes, and a no
// cancels the download. One chooser per pane at a time: a download that
// comes while its pane's chooser is open is refused, so a page cannot bury
// the window under choosers. The pane is told what was saved, or why not. The
// main view and its frames (the interface, players, extensions) never
// download: each download there is cancelled before it has a destination.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <set>
#include <string>

namespace zarn::framework {

// What became of a pane's download once it ended (not for a cancelled one).
struct DownloadOutcome {
  std::string name;   // the saved file's name, or the name the site suggested
  std::string path;   // where it was saved; empty when it failed
  std::string error;  // why it failed; empty when saved
};

// What the pane downloads need of the panes' host; it outlives the context.
struct PaneDownloads {
  // The pane label of a view, "" for a view that is no pane.
  std::function<std::string(WebKitWebView*)> label_of;
  // The window the chooser stands over (may be null).
  std::function<GtkWindow*()> parent;
  std::function<void(const std::string& label, const DownloadOutcome&)> report;
  // The panes whose chooser is open.
  std::set<std::string> asking;
};

void ask_before_pane_downloads(WebKitWebContext* context, PaneDownloads* panes);
void refuse_downloads(WebKitWebContext* context);

// The chooser's first folder: the desktop's Downloads folder when it exists,
// else the home folder.
std::string download_folder();

}  // namespace zarn::framework
