// The provider keys against a real gnome-keyring-daemon on the test's own
// session bus (see SecretServiceMain.cpp), through the real dispatcher: keys
// go to the Secret Service while it answers, survive a restart of the
// daemon and of the program, fall back to the kernel keyring while no
// service answers, and move from the kernel keyring to the service once it
// does. Nothing on disk holds a key in the clear. A locked keyring asks
// through gcr's own test prompter, which the daemon is pointed at: one
// prompt, and a clear "keyring locked" when it is dismissed or left
// unanswered. A service file on the bus starts a daemon on demand.
#define GCR_API_SUBJECT_TO_CHANGE
#include <gcr/gcr-base.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <atomic>
#include <cstdlib>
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
#include "secrets/SecretCommands.hpp"

namespace zarn {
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

// Locks the login collection, as the desktop does on a screen lock.
bool lock_login_collection() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  const char* paths[] = {"/org/freedesktop/secrets/collection/login"};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
      g_variant_new("(@ao)", g_variant_new_objv(paths, 1)), G_VARIANT_TYPE("(aoo)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000,
      nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return false;
  g_variant_unref(reply);
  return login_collection_locked() == true;
}

// The process that owns the Secret Service's name on the bus, 0 for none.
pid_t service_owner_pid() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 0;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return 0;
  guint32 pid = 0;
  g_variant_get(reply, "(u)", &pid);
  g_variant_unref(reply);
  return static_cast<pid_t>(pid);
}

void reload_bus_config() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "ReloadConfig", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
  g_object_unref(bus);
}

// gcr's test prompter on the bus, in this process: the keyring daemon asks
// it instead of showing a window. It answers only what a test told it to;
// a prompt nobody told it about is counted.
class TestPrompter {
 public:
  TestPrompter() : bus_name_(gcr_mock_prompter_start()) {
    unexpected_prompts_ = 0;
    handler_ = g_log_set_handler("Gcr", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), &TestPrompter::on_log, nullptr);
  }
  ~TestPrompter() {
    gcr_mock_prompter_stop();
    g_log_remove_handler("Gcr", handler_);
  }
  const std::string& bus_name() const { return bus_name_; }
  static int unexpected_prompts() { return unexpected_prompts_; }

 private:
  static void on_log(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    if (message && std::string(message).find("not expected") != std::string::npos) ++unexpected_prompts_;
  }
  std::string bus_name_;
  guint handler_ = 0;
  static inline std::atomic<int> unexpected_prompts_{0};
};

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

  // The daemon's environment: the test's folders, and the prompter it asks.
  std::vector<std::pair<std::string, std::string>> environment(const std::string& prompter = "") const {
    std::vector<std::pair<std::string, std::string>> env = {{"HOME", home_.string()},
                                                            {"XDG_DATA_HOME", (home_ / "data").string()},
                                                            {"XDG_RUNTIME_DIR", (home_ / "run").string()}};
    if (!prompter.empty()) env.emplace_back("GNOME_KEYRING_TEST_PROMPTER", prompter);
    return env;
  }

  // Starts it and waits until the service answers with the login keyring unlocked.
  bool start(const std::string& prompter = "") {
    process::SpawnOptions options;
    options.argv = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"};
    for (auto& [name, value] : environment(prompter)) options.env.push_back({name, value});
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
    return testing::eventually([] { return secrets::secret_service_running() && login_collection_locked() == false; },
                               std::chrono::seconds(20));
  }

  void stop() {
    if (!child_) return;
    child_.signal(SIGTERM);
    child_.wait();
    child_ = process::Child();
    (void)testing::eventually([] { return !secrets::secret_service_running(); }, std::chrono::seconds(20));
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

// A locked keyring: the daemon asks the test prompter for the login password.
class LockedKeyring : public SecretServiceStore {
 protected:
  void SetUp() override {
    SecretServiceStore::SetUp();
    ASSERT_TRUE(daemon.start(prompter.bus_name()));
    ASSERT_TRUE(set("zai-glm", "sk-on-file").ok);
    ASSERT_TRUE(lock_login_collection());
  }
  void TearDown() override { secrets::set_unlock_prompt_limit(std::chrono::minutes(2)); }

  // A read and a store asked for together, as the settings screen does.
  std::pair<testing::Answer, testing::Answer> read_and_store_at_once() {
    testing::Answer stored;
    std::thread store([&] {
      testing::CallHarness other;
      auto answer = other.call(table, "secret_provider_key_set", json{{"provider", "kimi"}, {"key", "sk-typed"}}, 60000);
      stored = answer ? *answer : testing::Answer{false, json("<unknown command>")};
    });
    auto read = call("secret_provider_keys_get");
    store.join();
    return {read, stored};
  }

  TestPrompter prompter;
};

TEST_F(LockedKeyring, OnePromptUnlocksItForEveryCall) {
  gcr_mock_prompter_expect_password_ok(kPassword, nullptr);
  auto [read, stored] = read_and_store_at_once();
  // Whichever of the two came first, the read finds what was on file.
  ASSERT_TRUE(read.ok) << read.error();
  EXPECT_EQ(read.value["keys"]["zai-glm"], "sk-on-file");
  EXPECT_EQ(stored.value, json({{"store", "secret-service"}}));
  EXPECT_EQ(on_file()["keys"], json({{"kimi", "sk-typed"}, {"zai-glm", "sk-on-file"}}));
  EXPECT_FALSE(gcr_mock_prompter_is_expecting()) << "the prompt was shown";
  EXPECT_EQ(TestPrompter::unexpected_prompts(), 0) << "a second prompt was shown";
  EXPECT_EQ(login_collection_locked(), false);
}

// Dismissed, or never answered (the prompter waits longer than the limit):
// one prompt either way, and every call waiting behind it is told the
// keyring is locked; nothing that was on file is reported missing, and
// nothing falls back to the kernel keyring.
TEST_F(LockedKeyring, AnUnansweredOrCancelledPromptSaysLocked) {
  struct Row {
    const char* name;
    std::function<void()> prepare;
  };
  const Row rows[] = {
      // Answered after a moment, so the store is surely waiting behind it.
      {"cancelled",
       [] {
         gcr_mock_prompter_set_delay_msec(500);
         gcr_mock_prompter_expect_password_cancel();
       }},
      // Left on the screen: it would be answered only after a minute.
      {"not answered in time",
       [] {
         secrets::set_unlock_prompt_limit(std::chrono::milliseconds(1500));
         gcr_mock_prompter_set_delay_msec(60'000);
         gcr_mock_prompter_expect_password_ok(kPassword, nullptr);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.prepare();
    auto started = std::chrono::steady_clock::now();
    auto [read, stored] = read_and_store_at_once();
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error(), secrets::kKeyringLockedError);
    EXPECT_FALSE(stored.ok);
    EXPECT_EQ(stored.error(), secrets::kKeyringLockedError);
    EXPECT_LT(took, std::chrono::seconds(30)) << "the calls waited for more than one prompt";
    EXPECT_EQ(TestPrompter::unexpected_prompts(), 0) << "a second prompt was shown";
    EXPECT_EQ(login_collection_locked(), true);
    EXPECT_EQ(kernel_keys(), json::object()) << "a locked keyring is no reason to fall back";
  }
  // The unanswered prompt is still up: a call now is told at once, and
  // shows no prompt of its own.
  auto started = std::chrono::steady_clock::now();
  auto again = call("secret_provider_keys_get");
  EXPECT_EQ(again.error(), secrets::kKeyringLockedError);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
  EXPECT_EQ(TestPrompter::unexpected_prompts(), 0) << "a second prompt was shown";
}

TEST_F(LockedKeyring, AfterACancelTheNextCallPromptsAgain) {
  gcr_mock_prompter_expect_password_cancel();
  EXPECT_EQ(call("secret_provider_keys_get").error(), secrets::kKeyringLockedError);
  gcr_mock_prompter_expect_password_ok(kPassword, nullptr);
  EXPECT_EQ(on_file()["keys"], json({{"zai-glm", "sk-on-file"}}));
  EXPECT_EQ(TestPrompter::unexpected_prompts(), 0);
}

// A store asked for while a read moves the kernel keyring's keys waits its
// turn: the key just typed is the one kept, not the older one being moved.
TEST_F(SecretServiceStore, AStoreDuringAMoveKeepsTheKeyJustTyped) {
  ASSERT_TRUE(set("kimi", "sk-older").ok);
  ASSERT_TRUE(daemon.start());
  std::atomic<bool> stored{false};
  std::thread store;
  secrets::set_move_pause_for_tests([&] {
    store = std::thread([&] {
      (void)secrets::store_provider_key("kimi", "sk-just-typed");
      stored = true;
    });
    // Long enough for the store to finish if nothing holds it back.
    (void)testing::eventually([&] { return stored.load(); }, std::chrono::seconds(2));
  });
  auto read = call("secret_provider_keys_get");
  secrets::set_move_pause_for_tests({});
  store.join();
  EXPECT_TRUE(read.ok) << read.error();
  EXPECT_EQ(service_keys_seen_by_another_process(), json({{"kimi", "sk-just-typed"}}));
  EXPECT_EQ(kernel_keys(), json::object());
}

// A Secret Service the bus starts on demand is used as the desktop's own
// programs use it; only when none can be started do keys fall back.
class StartedOnDemand : public SecretServiceStore {
 protected:
  std::filesystem::path service_file = std::filesystem::path(std::getenv("ZARN_SECRET_TESTS_SERVICE_DIR")) /
                                       "org.freedesktop.secrets.service";

  void offer_service(const std::string& exec) {
    std::ofstream(service_file) << "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=" << exec << "\n";
    reload_bus_config();
  }
  void TearDown() override {
    std::filesystem::remove(service_file);
    reload_bus_config();
    if (pid_t pid = service_owner_pid(); pid > 0) kill(pid, SIGTERM);
    (void)testing::eventually([] { return !secrets::secret_service_running(); }, std::chrono::seconds(20));
  }
};

TEST_F(StartedOnDemand, KeysGoToAServiceTheBusStarts) {
  auto script = scratch / "start-keyring.sh";
  std::string exports;
  for (auto& [name, value] : daemon.environment()) exports += "export " + name + "='" + value + "'\n";
  std::ofstream(script) << "#!/bin/sh\n"
                        << exports << "printf '%s' '" << kPassword
                        << "' | gnome-keyring-daemon --foreground --unlock --components=secrets\n";
  offer_service("/bin/sh " + script.string());
  ASSERT_FALSE(secrets::secret_service_running());

  EXPECT_EQ(set("deepseek", "sk-on-demand").value, json({{"store", "secret-service"}}));
  EXPECT_TRUE(secrets::secret_service_running());
  EXPECT_EQ(service_keys_seen_by_another_process(), json({{"deepseek", "sk-on-demand"}}));
  EXPECT_EQ(kernel_keys(), json::object());
}

TEST_F(StartedOnDemand, AServiceThatCannotStartMeansTheKernelKeyring) {
  offer_service("/bin/false");
  EXPECT_EQ(set("deepseek", "sk-fallback").value, json({{"store", "kernel-keyring"}}));
  EXPECT_EQ(kernel_keys(), json({{"deepseek", "sk-fallback"}}));
}

}  // namespace
}  // namespace zarn
