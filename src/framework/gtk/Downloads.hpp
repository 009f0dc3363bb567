// Downloads in the web engine's contexts. A browser pane's download asks
// first: the desktop's file chooser opens in the Downloads folder with the
// name the site suggests; nothing is written before the user's yes, and a no
// cancels the download. One chooser per pane at a time: a download that
// comes while its pane's chooser is open is refused, so a page cannot bury
// the window under choosers. The pane is told what was saved, or why not.
// The main view asks the same way for the downloads its host names a source
// for (an extension that may save files); every other download there (the
// interface, players, other extensions) is cancelled before it has a
// destination.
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

// What the downloads of a context need of its host; it outlives the context.
struct PaneDownloads {
  // Who asks, by a label of the host's ("" refuses the download): a pane by
  // the download's view, the main view by what the engine says of its source.
  std::function<std::string(WebKitDownload*)> label_of;
  // The log's reason for a refused download.
  std::string refusal = "it belongs to no pane";
  // The window the chooser stands over (may be null).
  std::function<GtkWindow*()> parent;
  std::function<void(const std::string& label, const DownloadOutcome&)> report;
  // The panes whose chooser is open.
  std::set<std::string> asking;
};

void ask_before_pane_downloads(WebKitWebContext* context, PaneDownloads* panes);

// The chooser's first folder: the desktop's Downloads folder when it exists,
// else the home folder.
std::string download_folder();

}  // namespace zarn::framework
