// The provider keys' items in the Secret Service, through libsecret: each
// call made once the default collection is unlocked, and given up on as
// locked when the unlock prompt's limit passes.
#include "secrets/SecretService.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "secrets/ProviderKeyring.hpp"
#include "secrets/SecretBus.hpp"
#include "secrets/UnlockPrompt.hpp"

namespace zarn::secrets {

namespace {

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
      CancelAfter limit(cancellable.handle, unlock_prompt_limit());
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

}  // namespace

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
