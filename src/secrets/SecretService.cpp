// The Secret Service side of the provider keys, on libsecret and GDBus.
#include "secrets/SecretService.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "secrets/ProviderKeyring.hpp"

namespace zarn::secrets {

namespace {

constexpr const char* kServiceName = "org.freedesktop.secrets";
// A locked collection makes the service ask the user for its password; a
// prompt left unanswered must not hold a pool thread and the interface's
// call for ever.
constexpr auto kPromptLimit = std::chrono::minutes(2);
constexpr int kBusCallLimitMs = 3000;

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

// Runs `call` (which returns false and sets its error on failure) once, and
// once more on a fresh connection when it failed: a keyring daemon that was
// restarted leaves libsecret holding a session the new one never made.
template <typename Call>
std::expected<void, std::string> with_service(Call&& call) {
  std::lock_guard lock(service_mutex());
  std::string first_error;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Cancellable cancellable;
    GError* error = nullptr;
    bool ok;
    {
      CancelAfter limit(cancellable.handle, kPromptLimit);
      ok = call(cancellable.handle, &error);
    }
    if (ok) return {};
    first_error = take_error(error);
    secret_service_disconnect();
  }
  return std::unexpected(first_error);
}

}  // namespace

bool secret_service_answers() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "NameHasOwner", g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, kBusCallLimitMs, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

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
