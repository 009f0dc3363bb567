// The provider keys against a real gnome-keyring-daemon on the test's own
// session bus (see SecretServiceMain.cpp), through the real dispatcher: keys
// go to the Secret Service while it answers, survive a restart of the
// daemon and of the program, fall back to the kernel keyring while no
// service answers, and move from the kernel keyring to the service once it
// does. Nothing on disk holds a key in the clear.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "KeyringSandbox.hpp"
#include "base/process/Process.hpp"
#include "secrets/ProviderKeyStore.hpp"
#include "secrets/ProviderKeyring.hpp"
#include "secrets/SecretService.hpp"
#include "support/CallHarness.hpp"
#include "support/Eventually.hpp"
#include "support/ScratchDir.hpp"

namespace zarn {

CommandGroup secret_commands();

namespace testing {

int print_service_provider_keys() {
  auto keys = secrets::service_read_provider_keys();
  if (!keys) {
    std::fprintf(stderr, "%s\n", keys.error().c_str());
    return 1;
  }
  std::printf("%s", json(*keys).dump().c_str());
  return 0;
}

}  // namespace testing

namespace {

constexpr const char* kPassword = "test-login-password";

// The login collection's "Locked" property, or none while it cannot be read.
std::optional<bool> login_collection_locked() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return std::nullopt;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets/collection/login", "org.freedesktop.DBus.Properties",
      "Get", g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return std::nullopt;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  bool locked = g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return locked;
}

// A gnome-keyring-daemon keeping its keyrings in a folder of the test's,
// unlocked from the test with the login password on its standard input.
class KeyringDaemon {
 public:
  explicit KeyringDaemon(std::filesystem::path home) : home_(std::move(home)) {
    std::filesystem::create_directories(home_ / "data");
    std::filesystem::create_directories(home_ / "run");
    std::filesystem::permissions(home_ / "run", std::filesystem::perms::owner_all);
  }
  ~KeyringDaemon() { stop(); }

  // Starts it and waits until the service answers with the login keyring unlocked.
  bool start() {
    process::SpawnOptions options;
    options.argv = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"};
    options.env = {{"HOME", home_.string()},
                   {"XDG_DATA_HOME", (home_ / "data").string()},
                   {"XDG_RUNTIME_DIR", (home_ / "run").string()}};
    options.in = process::Stdio::pipe();
    options.out = process::Stdio::null();
    options.err = process::Stdio::null();
    auto child = process::spawn(options);
    if (!child) return false;
    child_ = std::move(*child);
    {
      auto input = child_.take_stdin();
      if (write(input.get(), kPassword, std::strlen(kPassword)) < 0) return false;
    }
    return testing::eventually([] { return secrets::secret_service_answers() && login_collection_locked() == false; },
                               std::chrono::seconds(20));
  }

  void stop() {
    if (!child_) return;
    child_.signal(SIGTERM);
    child_.wait();
    child_ = process::Child();
    (void)testing::eventually([] { return !secrets::secret_service_answers(); }, std::chrono::seconds(20));
  }

  const std::filesystem::path& home() const { return home_; }

 private:
  std::filesystem::path home_;
  process::Child child_;
};

// True when some file under `folder` holds `text` byte for byte.
bool any_file_holds(const std::filesystem::path& folder, const std::string& text) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find(text) != std::string::npos) return true;
  }
  return false;
}

// The items of the default collection with the program's attributes for `provider`.
int items_for(const std::string& provider) {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("application"), const_cast<char*>(secrets::kSecretApplication.data()));
  g_hash_table_insert(attributes, const_cast<char*>("provider"), const_cast<char*>(provider.c_str()));
  GError* error = nullptr;
  GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
  g_hash_table_unref(attributes);
  if (error) {
    g_error_free(error);
    return -1;
  }
  int count = static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  return count;
}

class SecretServiceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto id : secrets::kProviderIds) ASSERT_TRUE(secrets::write_provider_key(id, ""));
    ASSERT_FALSE(secrets::secret_service_answers()) << "a Secret Service answers before the test started one";
  }

  testing::Answer call(const std::string& name, json args = json::object()) {
    auto answer = harness.call(table, name, std::move(args), 60000);
    return answer ? *answer : testing::Answer{false, json("<unknown command>")};
  }
  testing::Answer set(const std::string& provider, const std::string& key) {
    return call("secret_provider_key_set", {{"provider", provider}, {"key", key}});
  }
  json on_file() {
    auto answer = call("secret_provider_keys_get");
    EXPECT_TRUE(answer.ok) << answer.error();
    return answer.value;
  }
  json kernel_keys() { return json::parse(testing::output_of_self("--print-provider-keys"), nullptr, false); }
  json service_keys_seen_by_another_process() {
    return json::parse(testing::output_of_self("--print-service-keys"), nullptr, false);
  }

  testing::ScratchDir scratch;
  KeyringDaemon daemon{scratch.path()};
  testing::CallHarness harness;
  CommandTable table{{secret_commands()}};
};

TEST_F(SecretServiceStore, KeysLiveInTheServiceAndSurviveRestarts) {
  ASSERT_TRUE(daemon.start());
  const std::string secret = "sk-glm-survives-7c1e";
  EXPECT_EQ(set("zai-glm", secret).value, json({{"store", "secret-service"}}));
  EXPECT_EQ(set("custom", "first").value, json({{"store", "secret-service"}}));
  EXPECT_EQ(set("custom", "second").value, json({{"store", "secret-service"}}));
  EXPECT_EQ(on_file(), json({{"keys", {{"custom", "second"}, {"zai-glm", secret}}}, {"store", "secret-service"}}));
  EXPECT_EQ(items_for("custom"), 1);  // replaced, not added
  EXPECT_EQ(kernel_keys(), json::object());

  // The daemon restarted (a reboot, as far as the keyring is concerned),
  // and read by another process (the program started again).
  daemon.stop();
  ASSERT_TRUE(daemon.start());
  EXPECT_EQ(service_keys_seen_by_another_process(), json({{"custom", "second"}, {"zai-glm", secret}}));
  EXPECT_FALSE(any_file_holds(daemon.home(), secret)) << "a keyring file holds the key in the clear";

  EXPECT_EQ(set("custom", "").value, json({{"store", "secret-service"}}));
  EXPECT_EQ(set("custom", "").value, json({{"store", "secret-service"}}));  // removing an absent one
  EXPECT_EQ(items_for("custom"), 0);
  EXPECT_EQ(on_file()["keys"], json({{"zai-glm", secret}}));
}

TEST_F(SecretServiceStore, WithoutAServiceKeysGoToTheKernelKeyring) {
  EXPECT_EQ(secrets::current_key_store(), secrets::KeyStore::KernelKeyring);
  EXPECT_EQ(set("kimi", "sk-kimi-kernel").value, json({{"store", "kernel-keyring"}}));
  EXPECT_EQ(on_file(), json({{"keys", {{"kimi", "sk-kimi-kernel"}}}, {"store", "kernel-keyring"}}));
  EXPECT_EQ(kernel_keys(), json({{"kimi", "sk-kimi-kernel"}}));
}

TEST_F(SecretServiceStore, KernelKeysMoveToTheServiceOnceItAnswers) {
  ASSERT_TRUE(set("deepseek", "sk-from-before").ok);
  ASSERT_TRUE(set("zarn", "zk-before").ok);
  ASSERT_EQ(kernel_keys(), json({{"deepseek", "sk-from-before"}, {"zarn", "zk-before"}}));

  ASSERT_TRUE(daemon.start());
  // A key the service already had is older than one stored while it was away.
  ASSERT_TRUE(secrets::service_write_provider_key("deepseek", "sk-stale"));
  EXPECT_EQ(on_file(), json({{"keys", {{"deepseek", "sk-from-before"}, {"zarn", "zk-before"}}}, {"store", "secret-service"}}));
  EXPECT_EQ(kernel_keys(), json::object());
  EXPECT_EQ(service_keys_seen_by_another_process(), json({{"deepseek", "sk-from-before"}, {"zarn", "zk-before"}}));
}

TEST_F(SecretServiceStore, StoringWhileTheServiceAnswersDropsAnOlderKernelEntry) {
  ASSERT_TRUE(set("kimi", "old-kernel-key").ok);
  ASSERT_TRUE(daemon.start());
  ASSERT_TRUE(set("kimi", "new-service-key").ok);
  EXPECT_EQ(kernel_keys(), json::object());
  EXPECT_EQ(on_file()["keys"], json({{"kimi", "new-service-key"}}));
}

}  // namespace
}  // namespace zarn
