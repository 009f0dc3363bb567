#include "framework/gtk/ChannelByteStream.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "framework/core/Channel.hpp"

namespace zarn::framework {
namespace {

// A read the stream could not answer yet.
struct WaitingRead {
  GTask* task = nullptr;
  std::uint8_t* buffer = nullptr;
  std::size_t room = 0;
  gulong cancel_handler = 0;
};

struct ChannelStream {
  GInputStream parent_instance;
  std::shared_ptr<ChannelBytes>* bytes;
  WaitingRead* waiting;
};
struct ChannelStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(ChannelStream, channel_stream, G_TYPE_INPUT_STREAM)

void try_waiting_read(ChannelStream* self);

// Tries the stream's waiting read on the main loop, later (never on the
// calling thread, even when the loop is between two turns); takes `stream`.
void try_later(GObject* stream) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) {
        try_waiting_read(reinterpret_cast<ChannelStream*>(data));
        return G_SOURCE_REMOVE;
      },
      stream, g_object_unref);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

// Wakes a waiting read from the sender's thread: the read is tried again on
// the main loop, if the stream is still there.
std::function<void()> waker(ChannelStream* self) {
  auto weak = std::shared_ptr<GWeakRef>(new GWeakRef, [](GWeakRef* ref) {
    g_weak_ref_clear(ref);
    delete ref;
  });
  g_weak_ref_init(weak.get(), self);
  return [weak] {
    GObject* stream = static_cast<GObject*>(g_weak_ref_get(weak.get()));
    if (stream) try_later(stream);
  };
}

// Answers `read` when it is cancelled or there are bytes or the end to
// answer it with (true), else leaves it waiting (false). The answer may call
// the reader back at once, and the reader may ask for its next read from
// there: the stream holds no read of its own by then.
bool answer(ChannelStream* self, WaitingRead* read) {
  GCancellable* cancellable = g_task_get_cancellable(read->task);
  bool cancelled = cancellable && g_cancellable_is_cancelled(cancellable);
  ChannelBytes::Read got;
  if (!cancelled) {
    got = (*self->bytes)->read(read->buffer, read->room, waker(self));
    if (got.count == 0 && !got.ended) return false;
  }
  GTask* task = read->task;
  if (read->cancel_handler) g_cancellable_disconnect(cancellable, read->cancel_handler);
  delete read;
  if (cancelled) g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "the read was cancelled");
  else g_task_return_int(task, static_cast<gssize>(got.count));
  g_object_unref(task);
  return true;
}

void try_waiting_read(ChannelStream* self) {
  WaitingRead* read = std::exchange(self->waiting, nullptr);
  if (read && !answer(self, read)) self->waiting = read;
}

void on_cancelled(GCancellable*, gpointer data) {
  // May run on any thread: the read is answered on the main loop.
  try_later(G_OBJECT(g_object_ref(data)));
}

void read_async(GInputStream* stream, void* buffer, gsize room, int, GCancellable* cancellable,
                GAsyncReadyCallback callback, gpointer user_data) {
  auto* self = reinterpret_cast<ChannelStream*>(stream);
  auto* read = new WaitingRead{g_task_new(stream, cancellable, callback, user_data), static_cast<std::uint8_t*>(buffer), room, 0};
  if (answer(self, read)) return;
  self->waiting = read;  // the engine's reads of one stream come one at a time
  // A cancellable cancelled already runs the handler at once; it only posts a look.
  if (cancellable) read->cancel_handler = g_cancellable_connect(cancellable, G_CALLBACK(on_cancelled), self, nullptr);
}

gssize read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

// A blocking read is never what the engine asks for; it gets what is there.
gssize read_now(GInputStream* stream, void* buffer, gsize room, GCancellable*, GError** error) {
  auto* self = reinterpret_cast<ChannelStream*>(stream);
  auto got = (*self->bytes)->read(static_cast<std::uint8_t*>(buffer), room);
  if (got.count == 0 && !got.ended) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "no terminal output yet");
    return -1;
  }
  return static_cast<gssize>(got.count);
}

gboolean close_now(GInputStream* stream, GCancellable*, GError**) {
  (*reinterpret_cast<ChannelStream*>(stream)->bytes)->reader_gone();
  return TRUE;
}

void channel_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<ChannelStream*>(object);
  (*self->bytes)->reader_gone();
  delete self->bytes;
  G_OBJECT_CLASS(channel_stream_parent_class)->finalize(object);
}

void channel_stream_class_init(ChannelStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = channel_stream_finalize;
  auto* input = G_INPUT_STREAM_CLASS(klass);
  input->read_fn = read_now;
  input->read_async = read_async;
  input->read_finish = read_finish;
  input->close_fn = close_now;
}

void channel_stream_init(ChannelStream* self) {
  self->bytes = new std::shared_ptr<ChannelBytes>();
  self->waiting = nullptr;
}

// "<key>/<page>/<id>" after the prefix.
struct StreamAddress {
  std::string key, page;
  std::int64_t id = 0;
};

std::optional<StreamAddress> address_of(std::string_view rest) {
  auto first = rest.find('/');
  if (first == std::string_view::npos) return std::nullopt;
  auto second = rest.find('/', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  StreamAddress address{std::string(rest.substr(0, first)), std::string(rest.substr(first + 1, second - first - 1))};
  auto digits = rest.substr(second + 1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), address.id);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return address;
}

void refuse(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such channel");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace

GInputStream* channel_byte_stream(std::shared_ptr<ChannelBytes> bytes) {
  auto* self = static_cast<ChannelStream*>(g_object_new(channel_stream_get_type(), nullptr));
  *self->bytes = std::move(bytes);
  return G_INPUT_STREAM(self);
}

bool serve_channel_bytes(WebKitURISchemeRequest* request, std::string_view path, IpcSession* ipc) {
  std::string prefix = std::string(kChannelBytesPath) + "/";
  if (!path.starts_with(prefix)) return false;
  auto address = address_of(path.substr(prefix.size()));
  auto bytes = address && ipc ? ipc->channel_bytes(address->key, address->page, address->id) : nullptr;
  if (!bytes || !bytes->claim()) {
    refuse(request);
    return true;
  }
  GInputStream* stream = channel_byte_stream(std::move(bytes));
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, -1);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  return true;
}

}  // namespace zarn::framework
