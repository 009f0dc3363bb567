/*
 * Puts a file chooser between a web context's downloads and the disk. When a download starts, the
 * host's `label_of` decides: an empty label cancels it, any other attaches a PaneDownload to the
 * WebKitDownload and connects the handlers that follow it. The destination handler opens the
 * chooser and leaves the download waiting until the response sets a destination or cancels.
 * Failure and finish then meet in on_finished, which reports one outcome unless the download was
 * cancelled. The handlers share the host's PaneDownloads, whose `asking` set limits each label to
 * one open chooser.
 */
#include "framework/gtk/Downloads.hpp"

#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "framework/core/Log.hpp"

namespace zarn::framework {

namespace {

constexpr const char* kLogTarget = "zarn_framework::download";
constexpr const char* kStateKey = "zarn-pane-download";

// One pane download, owned by its WebKitDownload.
struct PaneDownload {
  PaneDownloads* panes;
  std::string label;
  std::string name;
  // Empty means no failure so far; on_finished reads it to choose between a saved path and a
  // reason.
  std::string error;
  // Silences the report: the engine still emits "finished" after a cancel.
  bool cancelled = false;
};

PaneDownload* state_of(WebKitDownload* download) {
  return static_cast<PaneDownload*>(g_object_get_data(G_OBJECT(download), kStateKey));
}

std::string request_uri(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "(no address)";
}

// The site names the file; only its last part is offered, never a path.
std::string offered_name(const char* suggested) {
  // "a/b.pdf" gives "b.pdf"; "a/" leaves nothing after the slash and so becomes "download".
  std::string name = suggested ? suggested : "";
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (name.empty() || name == "." || name == "..") name = "download";
  return name;
}

// A destination as the engine gives it back: a file URI or a path.
std::string destination_path(WebKitDownload* download) {
  const char* destination = webkit_download_get_destination(download);
  if (!destination) return {};
  // This gives null when the destination is not a file URI; the string is then returned unchanged
  // as a path.
  if (gchar* path = g_filename_from_uri(destination, nullptr, nullptr)) {
    std::string out(path);
    g_free(path);
    return out;
  }
  return destination;
}

// Settles the waiting download, then gives back the two references held for the dialog: the
// chooser itself and the extra one on the download.
void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  PaneDownload* state = state_of(download);
  gchar* path = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
  gchar* uri = path ? g_filename_to_uri(path, nullptr, nullptr) : nullptr;
  if (uri) {
    // The chooser has asked before replacing a file.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    log::info(kLogTarget, "download of {} saving to {}", request_uri(download), path);
  } else {
    // Marked before the cancel, so on_finished stays quiet whichever way the engine reports it.
    if (state) state->cancelled = true;
    log::info(kLogTarget, "download of {} not saved: the user said no", request_uri(download));
    webkit_download_cancel(download);
  }
  // Frees the label on both outcomes; without this, later downloads of the same pane would all be
  // refused.
  if (state) state->panes->asking.erase(state->label);
  g_free(uri);
  g_free(path);
  g_object_unref(dialog);
  g_object_unref(download);
}

// Holds the download with no destination should the cancel come too late
// for the engine's default (the Downloads folder).
gboolean on_refused_destination(WebKitDownload* download, const gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

// Returning TRUE tells the engine that the destination is dealt with here, so it waits for one
// instead of choosing its own.
gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
  PaneDownload* state = state_of(download);
  if (!state) return on_refused_destination(download, suggested, nullptr);
  // The insert is both test and claim: it fails when the label is already in the set. This path
  // must not erase the label, which belongs to the chooser already open.
  if (!state->panes->asking.insert(state->label).second) {
    log::warn(kLogTarget, "download of {} refused: its pane is already asking where to save one",
              request_uri(download));
    webkit_download_cancel(download);
    return TRUE;
  }
  state->name = offered_name(suggested);
  GtkWindow* parent = state->panes->parent ? state->panes->parent() : nullptr;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("Save download", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  auto* file_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_local_only(file_chooser, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
  std::string folder = download_folder();
  gtk_file_chooser_set_current_folder(file_chooser, folder.c_str());
  gtk_file_chooser_set_current_name(file_chooser, state->name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // The download waits for the answer; it stays alive until then.
  g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), g_object_ref(download));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  return TRUE;
}

// Only records what happened; the report is left to on_finished, since the engine emits "finished"
// after "failed" too.
void on_failed(WebKitDownload* download, GError* error, gpointer) {
  PaneDownload* state = state_of(download);
  if (!state) return;
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    state->cancelled = true;
    return;
  }
  state->error = error && error->message ? error->message : "the download failed";
  log::warn(kLogTarget, "download of {} failed: {}", request_uri(download), state->error);
}

// The engine ends a download whose connection closed early as finished, not
// failed; the length the response announced tells the two apart. An encoded
// body is announced by its encoded length, so it cannot be told here.
std::string cut_short(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (!response) return {};
  // The length is 0 when the response announced none, and then there is nothing to compare. With
  // 1000 announced and 600 received, the result is "the connection ended after 600 of 1000 bytes";
  // an empty result means no shortfall was found.
  auto expected = static_cast<gint64>(webkit_uri_response_get_content_length(response));
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (expected <= 0 || (headers && soup_message_headers_get_one(headers, "Content-Encoding"))) return {};
  guint64 received = webkit_download_get_received_data_length(download);
  if (received >= static_cast<guint64>(expected)) return {};
  return fmt::format("the connection ended after {} of {} bytes", received, expected);
}

void on_finished(WebKitDownload* download, gpointer) {
  PaneDownload* state = state_of(download);
  if (!state || state->cancelled) return;
  // An error already set by on_failed is kept; the length check is only for downloads that seem to
  // have succeeded.
  if (state->error.empty()) {
    state->error = cut_short(download);
    if (!state->error.empty()) {
      log::warn(kLogTarget, "download of {} failed: {}", request_uri(download), state->error);
      // What arrived is not the file the site sent.
      std::error_code ec;
      std::filesystem::remove(destination_path(download), ec);
    }
  }
  if (!state->panes->report) return;
  DownloadOutcome outcome{state->name, {}, state->error};
  // On success the name comes from the saved path, as the user may have changed the suggested one
  // in the chooser.
  if (outcome.error.empty()) {
    outcome.path = destination_path(download);
    outcome.name = std::filesystem::path(outcome.path).filename().string();
  }
  state->panes->report(state->label, outcome);
}

void on_pane_download(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* panes = static_cast<PaneDownloads*>(data);
  std::string label = panes->label_of ? panes->label_of(download) : "";
  if (label.empty()) {
    log::warn(kLogTarget, "download of {} refused: {}", request_uri(download), panes->refusal);
    // Connected before the cancel, so a destination request that still arrives finds a handler.
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_refused_destination), nullptr);
    webkit_download_cancel(download);
    return;
  }
  // The download owns this state and deletes it when it is destroyed, so the handlers below need
  // no cleanup of their own.
  g_object_set_data_full(G_OBJECT(download), kStateKey, new PaneDownload{panes, label, {}, {}, false},
                         [](gpointer p) { delete static_cast<PaneDownload*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

// Keeps the bare `panes` pointer for the signal's lifetime and copies nothing.
void ask_before_pane_downloads(WebKitWebContext* context, PaneDownloads* panes) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_pane_download), panes);
}

std::string download_folder() {
  std::error_code ec;
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads && std::filesystem::is_directory(downloads, ec)) return downloads;
  // Tried when the desktop names no Downloads folder or names one that is missing; the home folder
  // itself comes last.
  auto fallback = std::filesystem::path(g_get_home_dir()) / "Downloads";
  if (std::filesystem::is_directory(fallback, ec)) return fallback.string();
  return g_get_home_dir();
}

}  // namespace zarn::framework
