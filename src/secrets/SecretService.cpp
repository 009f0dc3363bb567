// The Secret Service side of the provider keys, on libsecret and GDBus.
#include "secrets/SecretService.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "secrets/ProviderKeyring.hpp"

namespace zarn::secrets {

namespace {

constexpr const char* kServiceName = "org.freedesktop.secrets";
constexpr int kBusCallLimitMs = 3000;
// A keyring daemon started on demand may take a while on a loaded machine;
// longer than this it counts as none.
constexpr int kServiceStartLimitMs = 10000;

// A locked collection makes the service ask the user for its password; a
// prompt left unanswered must not hold a pool thread and the interface's
// call for ever.
std::atomic<std::chrono::milliseconds::rep> prompt_limit_ms{std::chrono::milliseconds(std::chrono::minutes(2)).count()};

const SecretSchema* provider_schema() {
  static const SecretSchema schema = {
      kSecretSchemaName.data(),
      SECRET_SCHEMA_NONE,
      {
          {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"provider", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "unknown Secret Service error";
  if (error) g_error_free(error);
  return text;
}

// Cancels `cancellable` when the limit passes before the guard goes away.
class CancelAfter {
 public:
  CancelAfter(GCancellable* cancellable, std::chrono::steady_clock::duration limit)
      : thread_([this, cancellable, limit] {
          std::unique_lock lock(mutex_);
          if (!done_changed_.wait_for(lock, limit, [this] { return done_; })) g_cancellable_cancel(cancellable);
        }) {}
  ~CancelAfter() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;
};

struct Cancellable {
  GCancellable* handle = g_cancellable_new();
  ~Cancellable() { g_object_unref(handle); }
};

// One call of the service at a time: libsecret shares one connection and
// session per process, and a failed call resets them (below).
std::mutex& service_mutex() {
  static std::mutex mutex;
  return mutex;
}

bool is_cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

GVariant* call_service(GDBusConnection* bus, const char* path, const char* interface, const char* method, GVariant* args,
                       const GVariantType* reply_type, GError** error) {
  return g_dbus_connection_call_sync(bus, kServiceName, path, interface, method, args, reply_type,
                                     G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusCallLimitMs, nullptr, error);
}

// The default collection's object path; empty when there is none.
std::expected<std::string, std::string> default_collection(GDBusConnection* bus) {
  GError* error = nullptr;
  GVariant* reply = call_service(bus, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
                                 g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"), &error);
  if (!reply) return std::unexpected(take_error(error));
  const char* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  std::string found = std::string(path) == "/" ? std::string() : std::string(path);
  g_variant_unref(reply);
  return found;
}

// The collection's "Locked" property, read without prompting; locked when
// it cannot be read.
bool collection_locked(GDBusConnection* bus, const std::string& path) {
  GError* error = nullptr;
  GVariant* reply = call_service(bus, path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                                 g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)"),
                                 &error);
  if (!reply) {
    g_clear_error(&error);
    return true;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  bool locked = !g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) || g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return locked;
}

// What the unlock prompt came to, on a main context of this call's own.
struct PromptWait {
  bool completed = false;
  bool dismissed = true;
  bool timed_out = false;
};

void on_prompt_completed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                         gpointer data) {
  auto* wait = static_cast<PromptWait*>(data);
  gboolean dismissed = TRUE;
  GVariant* result = nullptr;
  g_variant_get(parameters, "(bv)", &dismissed, &result);
  if (result) g_variant_unref(result);
  wait->dismissed = dismissed;
  wait->completed = true;
}

gboolean on_prompt_limit(gpointer data) {
  static_cast<PromptWait*>(data)->timed_out = true;
  return G_SOURCE_REMOVE;
}

// An unlock prompt left on the screen unanswered; the user may still answer
// it. It is not dismissed from here: the keyring daemon does not survive a
// dismissal while it waits for the password.
std::string& unanswered_prompt() {
  static std::string path;
  return path;
}

// Whether the prompt at `path` is still on offer: the service drops a
// prompt's object once it was answered or dismissed.
bool prompt_still_open(GDBusConnection* bus, const std::string& path) {
  GError* error = nullptr;
  GVariant* reply = call_service(bus, path.c_str(), "org.freedesktop.DBus.Introspectable", "Introspect", nullptr,
                                 G_VARIANT_TYPE("(s)"), &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  const char* xml = nullptr;
  g_variant_get(reply, "(&s)", &xml);
  bool open = std::string_view(xml).find("org.freedesktop.Secret.Prompt") != std::string_view::npos;
  g_variant_unref(reply);
  return open;
}

// Shows the prompt and waits for its answer, at most the prompt limit.
bool prompt_unlocks(GDBusConnection* bus, const char* prompt) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  PromptWait wait;
  guint subscription =
      g_dbus_connection_signal_subscribe(bus, nullptr, "org.freedesktop.Secret.Prompt", "Completed", prompt, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_prompt_completed, &wait, nullptr);
  GSource* limit = g_timeout_source_new(static_cast<guint>(prompt_limit_ms.load()));
  g_source_set_callback(limit, on_prompt_limit, &wait, nullptr);
  g_source_attach(limit, context);

  GError* error = nullptr;
  GVariant* shown = call_service(bus, prompt, "org.freedesktop.Secret.Prompt", "Prompt", g_variant_new("(s)", ""), nullptr, &error);
  if (shown) {
    g_variant_unref(shown);
    while (!wait.completed && !wait.timed_out) g_main_context_iteration(context, TRUE);
  } else {
    g_clear_error(&error);
  }
  g_source_destroy(limit);
  g_source_unref(limit);
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  // Let the unsubscription's clean-up run here rather than never.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (!wait.completed) unanswered_prompt() = prompt;
  return wait.completed && !wait.dismissed;
}

// Unlocks the default collection first, so that an operation never prompts
// on its own (libsecret's lookup takes a dismissed prompt for "no such key"
// and its unlock does not return from one). An unlocked collection answers
// at once, with no prompt. No default collection: nothing to unlock
// (storing makes one).
std::expected<void, std::string> unlock_default_collection() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return std::unexpected(take_error(error));
  std::unique_ptr<GDBusConnection, decltype(&g_object_unref)> owned(bus, &g_object_unref);
  auto collection = default_collection(bus);
  if (!collection) return std::unexpected(collection.error());
  if (collection->empty()) return {};
  // While the user has not answered the last prompt, a new one would only
  // queue behind it: the keyring stays locked until that one is answered.
  if (!unanswered_prompt().empty()) {
    if (prompt_still_open(bus, unanswered_prompt()) && collection_locked(bus, *collection))
      return std::unexpected(std::string(kKeyringLockedError));
    unanswered_prompt().clear();
  }
  const char* paths[] = {collection->c_str()};
  GVariant* reply = call_service(bus, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Unlock",
                                 g_variant_new("(@ao)", g_variant_new_objv(paths, 1)), G_VARIANT_TYPE("(aoo)"), &error);
  if (!reply) return std::unexpected(take_error(error));
  GVariant* unlocked = nullptr;
  const char* prompt = nullptr;
  g_variant_get(reply, "(@ao&o)", &unlocked, &prompt);
  bool already = g_variant_n_children(unlocked) > 0;
  std::string prompt_path(prompt);
  g_variant_unref(unlocked);
  g_variant_unref(reply);
  if (already) {
    unanswered_prompt().clear();
    return {};
  }
  if (prompt_path == "/" || !prompt_unlocks(bus, prompt_path.c_str())) return std::unexpected(std::string(kKeyringLockedError));
  return {};
}

// Runs `call` (which returns false and sets its error on failure) once the
// default collection is unlocked, and once more on a fresh connection when
// it failed otherwise: a keyring daemon that was restarted leaves libsecret
// holding a session the new one never made. A keyring that stays locked is
// not tried again: that would show the user a second prompt.
template <typename Call>
std::expected<void, std::string> with_service(Call&& call) {
  std::lock_guard lock(service_mutex());
  std::string first_error;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Cancellable cancellable;
    GError* error = nullptr;
    bool ok = false;
    {
      CancelAfter limit(cancellable.handle, std::chrono::milliseconds(prompt_limit_ms.load()));
      auto unlocked = unlock_default_collection();
      if (!unlocked && is_keyring_locked(unlocked.error())) return std::unexpected(unlocked.error());
      if (!unlocked) {
        first_error = unlocked.error();
      } else if (ok = call(cancellable.handle, &error); !ok) {
        if (is_cancelled(error) || g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) {
          g_clear_error(&error);
          return std::unexpected(std::string(kKeyringLockedError));
        }
        first_error = take_error(error);
      }
    }
    if (ok) return {};
    secret_service_disconnect();
  }
  return std::unexpected(first_error);
}

bool name_has_owner(GDBusConnection* bus) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "NameHasOwner", g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, kBusCallLimitMs, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// D-Bus activation: the bus starts the service its service files name, if
// any, and answers once it owns its name (or failed to start).
bool start_service(GDBusConnection* bus) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "StartServiceByName", g_variant_new("(su)", kServiceName, 0u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kServiceStartLimitMs,
                                                nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return name_has_owner(bus);
}

GDBusConnection* session_bus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  g_clear_error(&error);
  return bus;
}

}  // namespace

bool secret_service_running() {
  GDBusConnection* bus = session_bus();
  if (!bus) return false;
  bool owned = name_has_owner(bus);
  g_object_unref(bus);
  return owned;
}

bool secret_service_answers() {
  GDBusConnection* bus = session_bus();
  if (!bus) return false;
  bool answers = name_has_owner(bus) || start_service(bus);
  g_object_unref(bus);
  return answers;
}

void set_unlock_prompt_limit(std::chrono::milliseconds limit) { prompt_limit_ms = limit.count(); }

std::expected<std::map<std::string, std::string>, std::string> service_read_provider_keys() {
  std::map<std::string, std::string> keys;
  for (auto id : kProviderIds) {
    std::string provider(id);
    auto read = with_service([&](GCancellable* cancellable, GError** error) {
      gchar* value = secret_password_lookup_sync(provider_schema(), cancellable, error, "application",
                                                 kSecretApplication.data(), "provider", provider.c_str(), nullptr);
      if (*error) return false;
      if (value) {
        keys[provider] = value;
        secret_password_free(value);
      }
      return true;
    });
    if (!read) return std::unexpected(read.error());
  }
  return keys;
}

std::expected<void, std::string> service_write_provider_key(std::string_view id, std::string_view key) {
  std::string provider(id);
  if (key.empty()) {
    return with_service([&](GCancellable* cancellable, GError** error) {
      // False without an error: there was nothing to remove.
      secret_password_clear_sync(provider_schema(), cancellable, error, "application", kSecretApplication.data(),
                                 "provider", provider.c_str(), nullptr);
      return *error == nullptr;
    });
  }
  std::string value(key);
  std::string label = fmt::format("Zarn API key: {}", provider);
  // Storing under the same attributes replaces the item: one per provider.
  return with_service([&](GCancellable* cancellable, GError** error) {
    return secret_password_store_sync(provider_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                      cancellable, error, "application", kSecretApplication.data(), "provider",
                                      provider.c_str(), nullptr) != FALSE;
  });
}

}  // namespace zarn::secrets
