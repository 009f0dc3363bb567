// The schemes the main web view loads from: the app scheme answers with the
// embedded interface (no file or asset protocol exists: nothing on disk is
// ever served), and each custom scheme answers through the program's own
// synchronous handler. Both are secure and CORS-enabled so the interface can
// use module workers, fetch and crypto, and frames of them are not mixed content.
#include <libsoup/soup.h>

#include <exception>
#include <optional>
#include <string>

#include "assets/AssetTable.hpp"
#include "framework/core/Log.hpp"
#include "framework/gtk/ChannelByteStream.hpp"
#include "framework/gtk/MainWindow.hpp"

namespace zarn::framework {

namespace {

constexpr const char* kLogTarget = "zarn_framework::scheme";

void mark_secure(WebKitWebContext* context, const char* scheme) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

// Moves `bytes` into a stream the response reads without copying.
GInputStream* stream_of(std::vector<std::uint8_t> bytes) {
  auto* owned = new std::vector<std::uint8_t>(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                            owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  return stream;
}

void finish_not_found(WebKitURISchemeRequest* request, const char* what) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", what);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

bool from_main_view(WebKitURISchemeRequest* request, const SchemeEntry& entry) {
  WebKitWebView* asking = webkit_uri_scheme_request_get_web_view(request);
  return asking && entry.main_view && asking == *entry.main_view;
}

// One app-scheme request on its way: the file is unpacked on GLib's worker
// threads, so the start's chunks unpack side by side and the main loop stays
// free meanwhile; the request is answered back on the main loop.
struct AssetRequest {
  WebKitURISchemeRequest* request;  // a reference of our own
  const assets::AssetTable* table;
  std::string path;
  std::optional<assets::ServedAsset> served;
};

void unpack_asset(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<AssetRequest*>(data);
  job->served = assets::serve_asset(*job->table, job->path);
  g_task_return_boolean(task, TRUE);
}

void answer_asset(GObject*, GAsyncResult* result, gpointer) {
  auto* job = static_cast<AssetRequest*>(g_task_get_task_data(G_TASK(result)));
  WebKitURISchemeRequest* request = job->request;
  if (!job->served) return finish_not_found(request, "the interface has no such file");
  auto size = static_cast<gint64>(job->served->bytes.size());
  GInputStream* stream = stream_of(std::move(job->served->bytes));
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, job->served->mime_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void serve_app(WebKitURISchemeRequest* request, gpointer data) {
  const auto* entry = static_cast<const SchemeEntry*>(data);
  // Requests without a view (the page's own workers) are the main view's:
  // no other view shares this web context.
  WebKitWebView* asking = webkit_uri_scheme_request_get_web_view(request);
  if (asking && !from_main_view(request, *entry)) return finish_not_found(request, "not served to this view");
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path && serve_channel_bytes(request, path, entry->ipc)) return;
  auto* job = new AssetRequest{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), entry->assets, path ? path : "", {}};
  GTask* task = g_task_new(nullptr, nullptr, answer_asset, nullptr);
  g_task_set_task_data(task, job, [](gpointer p) {
    auto* done = static_cast<AssetRequest*>(p);
    g_object_unref(done->request);
    delete done;
  });
  g_task_run_in_thread(task, unpack_asset);
  g_object_unref(task);
}

void serve_custom(WebKitURISchemeRequest* request, gpointer data) {
  const auto* entry = static_cast<const SchemeEntry*>(data);
  SchemeRequest in;
  if (const char* uri = webkit_uri_scheme_request_get_uri(request)) in.uri = uri;
  if (const char* path = webkit_uri_scheme_request_get_path(request)) in.path = path;
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) in.method = method;
  in.from_main_view = from_main_view(request, *entry);
  SchemeResponse out;
  try {
    out = entry->handler(*entry->app, in);
  } catch (const std::exception& e) {
    log::error(kLogTarget, "handler for {} failed: {}", in.uri, e.what());
    out = SchemeResponse{500, {{"Content-Type", "text/plain"}}, {}};
  }
  std::string content_type = "application/octet-stream";
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (auto& [name, value] : out.headers) {
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) content_type = value;
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  auto size = static_cast<gint64>(out.body.size());
  GInputStream* stream = stream_of(std::move(out.body));
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(out.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, SchemeEntry* entry) {
  webkit_web_context_register_uri_scheme(context, kAppScheme, serve_app, entry, nullptr);
  mark_secure(context, kAppScheme);
}

void register_custom_scheme(WebKitWebContext* context, SchemeEntry* entry) {
  webkit_web_context_register_uri_scheme(context, entry->scheme.c_str(), serve_custom, entry, nullptr);
  mark_secure(context, entry->scheme.c_str());
}

}  // namespace zarn::framework
