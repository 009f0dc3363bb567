// The unlock prompt of the default collection, over GDBus: libsecret's own
// unlock does not return from a dismissed prompt.
#include "secrets/UnlockPrompt.hpp"

#include <atomic>
#include <memory>
#include <string_view>

#include "secrets/SecretBus.hpp"
#include "secrets/SecretService.hpp"

namespace zarn::secrets {

namespace {

// A locked collection makes the service ask the user for its password; a
// prompt left unanswered must not hold a pool thread and the interface's
// call for ever.
std::atomic<std::chrono::milliseconds::rep> prompt_limit_ms{std::chrono::milliseconds(std::chrono::minutes(2)).count()};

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

}  // namespace

std::chrono::milliseconds unlock_prompt_limit() { return std::chrono::milliseconds(prompt_limit_ms.load()); }

void set_unlock_prompt_limit(std::chrono::milliseconds limit) { prompt_limit_ms = limit.count(); }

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

}  // namespace zarn::secrets
