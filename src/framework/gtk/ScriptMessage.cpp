// The two directions of the IPC transport in web-engine terms: a post to the
// message handler becomes a RawIpcMessage whose reply is answered later (the
// page's promise waits), and a batch for the page becomes one call of its
// hidden delivery function with the texts passed as arguments, never spliced
// into script text.
#include <fmt/format.h>

#include <memory>

#include "framework/ipc/BatchEncoding.hpp"
#include "framework/ipc/Bootstrap.hpp"
#include "framework/gtk/MainWindow.hpp"

namespace zarn::framework {

namespace {

std::optional<std::string> string_field(JSCValue* object, const char* name) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  std::optional<std::string> out;
  if (v && jsc_value_is_string(v)) {
    char* text = jsc_value_to_string(v);
    if (text) out = std::string(text);
    g_free(text);
  }
  if (v) g_object_unref(v);
  return out;
}

std::optional<double> number_field(JSCValue* object, const char* name) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  std::optional<double> out;
  if (v && jsc_value_is_number(v)) out = jsc_value_to_double(v);
  if (v) g_object_unref(v);
  return out;
}

std::optional<std::vector<std::uint8_t>> bytes_field(JSCValue* object, const char* name) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  std::optional<std::vector<std::uint8_t>> out;
  if (v && jsc_value_is_typed_array(v)) {
    gsize length = 0;
    auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(v, &length));
    gsize size = jsc_value_typed_array_get_size(v);
    out.emplace();
    if (data && size) out->assign(data, data + size);
  }
  if (v) g_object_unref(v);
  return out;
}

// Holds the web engine's reply object until the call is answered; answers
// with an error if it is released unanswered, so the page never waits forever.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    if (!answered_) webkit_script_message_reply_return_error_message(reply_, "IPC call dropped without an answer");
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const std::string& text) {
    if (answered_) return;
    answered_ = true;
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(context_, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

struct DeliveryCall {
  BatchDone done;
};

// A string value over the text's own memory: no copy, and no second look at
// text already made valid UTF-8 without NUL (see BatchEncoding.hpp).
GVariant* string_variant(std::string text) {
  auto* owned = new std::string(std::move(text));
  return g_variant_new_from_data(G_VARIANT_TYPE_STRING, owned->c_str(), owned->size() + 1, TRUE,
                                 [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
}

void on_delivered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<DeliveryCall> call(static_cast<DeliveryCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    if (error) g_error_free(error);
    call->done(false, {});
    return;
  }
  std::vector<std::int64_t> dropped;
  bool ok = jsc_value_is_array(value);
  if (ok) {
    JSCValue* length = jsc_value_object_get_property(value, "length");
    int n = length ? jsc_value_to_int32(length) : 0;
    if (length) g_object_unref(length);
    for (int i = 0; i < n; ++i) {
      JSCValue* id = jsc_value_object_get_property_at_index(value, static_cast<guint>(i));
      if (id && jsc_value_is_number(id)) dropped.push_back(static_cast<std::int64_t>(jsc_value_to_double(id)));
      if (id) g_object_unref(id);
    }
  }
  g_object_unref(value);
  call->done(ok, std::move(dropped));
}

}  // namespace

RawIpcMessage read_posted_message(JSCValue* value) {
  RawIpcMessage raw;
  if (!value || !jsc_value_is_object(value)) return raw;
  raw.key = string_field(value, "k");
  raw.page = string_field(value, "p");
  raw.seq = number_field(value, "s");
  raw.command = string_field(value, "c");
  raw.args_json = string_field(value, "a");
  raw.bytes = bytes_field(value, "b");
  return raw;
}

namespace {

// The engine's objects may only be released on the main thread, but the last
// copy of a reply function can end with a command's task on a worker thread.
struct ReplyHandle {
  std::shared_ptr<PendingReply> pending;
  std::shared_ptr<MainThread> main;
  ~ReplyHandle() {
    if (pending && main && !main->is_current()) main->post([last = std::move(pending)]() mutable { last.reset(); });
  }
};

}  // namespace

ReplyFn reply_to(WebKitScriptMessageReply* reply, JSCValue* posted, std::shared_ptr<MainThread> main) {
  auto handle = std::make_shared<ReplyHandle>(
      ReplyHandle{std::make_shared<PendingReply>(reply, jsc_value_get_context(posted)), std::move(main)});
  return [handle](std::string text) { handle->pending->answer(text); };  // answers come on the main thread
}

void MainWindow::send_batch(const std::string& page, Batch batch, BatchDone done) {
  if (!shows_app_origin()) {
    done(false, {});
    return;
  }
  auto encoded = encode_batch(batch);
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&args, "{sv}", "p", g_variant_new_string(page.c_str()));
  g_variant_builder_add(&args, "{sv}", "h", string_variant(std::move(encoded.header)));
  g_variant_builder_add(&args, "{sv}", "b", string_variant(std::move(encoded.body)));
  auto script = fmt::format("return window.{}(p, h, b);", kDeliverFunction);
  webkit_web_view_call_async_javascript_function(view_, script.c_str(), -1, g_variant_builder_end(&args), nullptr,
                                                 nullptr, nullptr, on_delivered, new DeliveryCall{std::move(done)});
}

}  // namespace zarn::framework
