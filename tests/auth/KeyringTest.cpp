// The refresh token in the real kernel keyring. The test process joins a
// session keyring of its own and each test uses its own service name (the
// persistent keyring is shared by every process of the user), removed again
// at the end. A separate program reads back what this one stored.
#include <keyutils.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "auth/KeyringEntry.hpp"
#include "base/process/Process.hpp"

namespace zarn::auth {
namespace {

std::string unique_service() {
  static std::atomic<int> counter{0};
  return "zarn-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

struct ProbeResult {
  int code = -1;
  std::string out;
};

ProbeResult run_probe(std::vector<std::string> args) {
  args.insert(args.begin(), ZARN_KEYRING_PROBE);
  process::SpawnOptions options;
  options.argv = std::move(args);
  auto captured = process::run_capture(std::move(options), {std::nullopt, std::chrono::milliseconds(10000)});
  if (!captured) return {-1, captured.error().message()};
  return {captured->status.code.value_or(-1), captured->out};
}

class Keyring : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(keyctl_join_session_keyring(nullptr), 0) << std::strerror(errno); }
  void TearDown() override { clear_refresh_token(entry); }

  key_serial_t key_id() const {
    return static_cast<key_serial_t>(keyctl_search(KEY_SPEC_SESSION_KEYRING, "user", entry.description().c_str(), 0));
  }
  // How many keys of our description the persistent keyring links.
  int copies_in_persistent() const {
    long persistent = keyctl_get_persistent(-1, KEY_SPEC_SESSION_KEYRING);
    void* buffer = nullptr;
    long size = keyctl_read_alloc(static_cast<key_serial_t>(persistent), &buffer);
    int copies = 0;
    auto* ids = static_cast<key_serial_t*>(buffer);
    for (long i = 0; i < size / static_cast<long>(sizeof(key_serial_t)); ++i) {
      char* description = nullptr;
      if (keyctl_describe_alloc(ids[i], &description) < 0) continue;
      std::string text(description);
      std::free(description);
      if (text.ends_with(";" + entry.description())) ++copies;
    }
    std::free(buffer);
    return copies;
  }

  KeyringEntry entry{unique_service(), kKeyringAccount};
};

TEST_F(Keyring, StoredInOneProcessReadInAnother) {
  ASSERT_TRUE(store_refresh_token(entry, "rt-first"));
  auto probe = run_probe({"read", entry.service, entry.account});
  EXPECT_EQ(probe.code, 0) << probe.out;
  EXPECT_EQ(probe.out, "rt-first");
  EXPECT_EQ(read_refresh_token(entry).value_or("<none>"), "rt-first");
}

TEST_F(Keyring, AStoreReplacesTheTokenAndKeepsOneKey) {
  ASSERT_TRUE(store_refresh_token(entry, "rt-old"));
  // Another process stores over it, as a later sign-in would.
  ASSERT_GE(keyctl_join_session_keyring(nullptr), 0);
  ASSERT_TRUE(store_refresh_token(entry, "rt-new"));
  EXPECT_EQ(read_refresh_token(entry).value_or("<none>"), "rt-new");
  EXPECT_EQ(copies_in_persistent(), 1);
  EXPECT_EQ(run_probe({"read", entry.service, entry.account}).out, "rt-new");
}

TEST_F(Keyring, OnlyItsPossessorMayReadIt) {
  ASSERT_TRUE(store_refresh_token(entry, "rt-private"));
  char* description = nullptr;
  ASSERT_GE(keyctl_describe_alloc(key_id(), &description), 0);
  std::string text(description);
  std::free(description);
  // "type;uid;gid;perm;description", perm in hex.
  EXPECT_NE(text.find(";3f010000;"), std::string::npos) << text;
  if (geteuid() != 0) GTEST_SKIP() << "changing user needs root";
  auto probe = run_probe({"read-as-nobody", std::to_string(key_id())});
  EXPECT_EQ(probe.code, 1);
  EXPECT_EQ(probe.out, "EACCES");
}

TEST_F(Keyring, ClearRemovesItEverywhereAndMayRunTwice) {
  ASSERT_TRUE(store_refresh_token(entry, "rt-gone"));
  clear_refresh_token(entry);
  clear_refresh_token(entry);
  EXPECT_FALSE(read_refresh_token(entry).has_value());
  EXPECT_EQ(copies_in_persistent(), 0);
  auto probe = run_probe({"read", entry.service, entry.account});
  EXPECT_EQ(probe.code, 1) << "a fresh process finds nothing either";
}

TEST_F(Keyring, NoEntryAndBadDescriptionsAreErrorsNotCrashes) {
  EXPECT_FALSE(read_refresh_token(entry).has_value());
  KeyringEntry too_long{std::string(5000, 's'), "a"};  // past the kernel's description limit
  auto stored = store_refresh_token(too_long, "x");
  ASSERT_FALSE(stored.has_value());
  EXPECT_NE(stored.error().find("add key"), std::string::npos) << stored.error();
}

}  // namespace
}  // namespace zarn::auth
