// The provider-key commands through the real dispatcher against the real
// kernel keyring (the sandbox of KeyringSandboxMain.cpp), where they fall
// back to when no Secret Service answers on the session bus: what the interface
// stores it reads back, replaced and removed entries, refusals that change
// nothing, a value read by another process, and log lines free of key text.
#include <gtest/gtest.h>
#include <keyutils.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "KeyringSandbox.hpp"
#include "framework/core/Log.hpp"
#include "secrets/ProviderKeyring.hpp"
#include "support/CallHarness.hpp"
#include "secrets/SecretCommands.hpp"

namespace zarn {
namespace {

// Keeps every log line, at every level.
class RecordingLog : public log::Backend {
 public:
  bool enabled(log::Level, std::string_view) const override { return true; }
  // The target is kept in front of the message so that a search of the line covers both.
  void write(log::Level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(target) + " " + std::string(message));
  }
  // Returns a copy made under the lock, so the caller can walk it while the backend is still
  // installed and writing.
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Serials of the user keyring's keys described `description`.
int keys_described(const std::string& description) {
  void* buffer = nullptr;
  long size = keyctl_read_alloc(KEY_SPEC_USER_KEYRING, &buffer);
  if (size < 0) return -1;
  int count = 0;
  auto* serials = static_cast<key_serial_t*>(buffer);
  // A keyring reads as an array of key serials and size is in bytes: 12 bytes are three keys.
  for (long i = 0; i < size / static_cast<long>(sizeof(key_serial_t)); ++i) {
    char* text = nullptr;
    if (keyctl_describe_alloc(serials[i], &text) < 0) continue;
    std::string described(text);
    std::free(text);
    // The kernel describes a key as "type;uid;gid;perm;description". The leading ";" makes the
    // whole description match, so a longer one that merely ends the same way is not counted.
    if (described.ends_with(";" + description)) ++count;
  }
  std::free(buffer);
  return count;
}

// The child is in the same user namespace and so has the same user keyring, but it joins a session
// keyring of its own.
std::string keys_seen_by_child() { return testing::output_of_self("--print-provider-keys"); }

class SecretCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    log::install(recorded);
    // An empty key deletes the entry. The user keyring outlives a single test, so without this one
    // test would find what another had stored.
    for (auto id : secrets::kProviderIds) ASSERT_TRUE(secrets::write_provider_key(id, ""));
  }
  void TearDown() override { log::install(nullptr); }

  testing::Answer call(const std::string& name, json args = json::object()) {
    auto answer = harness.call(table, name, std::move(args));
    // No answer becomes a failed one, so a test stops at its check of ok and nothing empty is
    // dereferenced.
    return answer ? *answer : testing::Answer{false, json("<unknown command>")};
  }
  testing::Answer set(const std::string& provider, const std::string& key) {
    return call("secret_provider_key_set", {{"provider", provider}, {"key", key}});
  }
  // Also checks the store on each read, so a test cannot pass with keys that went elsewhere. A
  // missing "store" or "keys" field turns into a mismatch through the defaults.
  json on_file() {
    auto answer = call("secret_provider_keys_get");
    EXPECT_TRUE(answer.ok) << answer.error();
    EXPECT_EQ(answer.value.value("store", ""), "kernel-keyring");
    return answer.value.value("keys", json());
  }

  std::shared_ptr<RecordingLog> recorded = std::make_shared<RecordingLog>();
  testing::CallHarness harness;
  CommandTable table{{secret_commands()}};
};

struct Step {
  const char* provider;
  std::string key;
  bool ok;
  const char* error;  // exact rejection text when !ok
};

// One row: the steps run in order on an emptied keyring, and on_file is compared as parsed JSON,
// so the order of its members does not matter.
struct Sequence {
  const char* why;
  std::vector<Step> steps;
  const char* on_file;  // JSON text of the get answer afterwards
};

TEST_F(SecretCommands, SetThenGetShowsWhatIsOnFile) {
  // A key of the kernel's "user" type takes at most 32,767 bytes. The refusal is EINVAL, whose
  // text the row below expects.
  const std::string too_long(40000, 'k');  // beyond what the kernel holds in one key
  // Rows with a refusal store a good value first where they show that it survives. "KIMI" comes
  // with an empty key, so the id is checked, case included, even for a delete. The NUL row gives
  // the length 5, as a plain literal would end at "ab". In the last row the compiler decodes the
  // escapes of the key and the JSON parser those of the raw string, and both must come to the same
  // bytes.
  const Sequence kSequences[] = {
      {"nothing stored", {}, "{}"},
      {"round trip", {{"kimi", "sk-kimi-1", true, ""}}, R"({"kimi":"sk-kimi-1"})"},
      {"every known id",
       {{"zai-glm", "a", true, ""}, {"deepseek", "b", true, ""}, {"kimi", "c", true, ""},
        {"custom", "d", true, ""}, {"zarn", "e", true, ""}},
       R"({"custom":"d","deepseek":"b","kimi":"c","zai-glm":"a","zarn":"e"})"},
      {"second set replaces", {{"deepseek", "old", true, ""}, {"deepseek", "new", true, ""}},
       R"({"deepseek":"new"})"},
      {"empty key deletes", {{"custom", "sk-c", true, ""}, {"custom", "", true, ""}}, "{}"},
      {"deleting an absent entry", {{"zarn", "", true, ""}}, "{}"},
      {"unknown id changes nothing",
       {{"kimi", "keep", true, ""}, {"openai", "sk-x", false, "unknown provider: openai"},
        {"KIMI", "", false, "unknown provider: KIMI"}},
       R"({"kimi":"keep"})"},
      {"text beyond the ids is no id",
       {{"kimi:x", "v", false, "unknown provider: kimi:x"}, {"", "v", false, "unknown provider: "}}, "{}"},
      {"keyring refusal keeps the old value",
       {{"zai-glm", "before", true, ""}, {"zai-glm", too_long, false, "keyring error: Invalid argument"}},
       R"({"zai-glm":"before"})"},
      {"a NUL would be cut off, so it is refused",
       {{"kimi", "keep", true, ""}, {"kimi", std::string("ab\0cd", 5), false, "an API key cannot hold a NUL character"}},
       R"({"kimi":"keep"})"},
      {"unicode and blanks kept byte for byte", {{"custom", " k\u00e9y \u2603 ", true, ""}},
       R"({"custom":" k\u00e9y \u2603 "})"},
  };
  for (const auto& sequence : kSequences) {
    SCOPED_TRACE(sequence.why);
    // SetUp runs once for the whole table, so each row has to clear what the row before it left.
    for (auto id : secrets::kProviderIds) ASSERT_TRUE(secrets::write_provider_key(id, ""));
    for (const auto& step : sequence.steps) {
      auto answer = set(step.provider, step.key);
      EXPECT_EQ(answer.ok, step.ok) << step.provider << ": " << answer.error();
      if (step.ok) {
        EXPECT_EQ(answer.value, json({{"store", "kernel-keyring"}}));
      } else {
        EXPECT_EQ(answer.error(), step.error);
      }
    }
    EXPECT_EQ(on_file(), json::parse(sequence.on_file));
  }
}

// Counts keys in the keyring itself, which the get command could not show: a second entry after a
// replace gives 2, and an entry emptied but not removed still gives 1.
TEST_F(SecretCommands, ReplacingKeepsOneEntryUnderTheServiceName) {
  ASSERT_TRUE(set("kimi", "first").ok);
  ASSERT_TRUE(set("kimi", "second").ok);
  EXPECT_EQ(keys_described("Tarnbeck-Zarn:provider-key:kimi"), 1);
  ASSERT_TRUE(set("kimi", "").ok);
  EXPECT_EQ(keys_described("Tarnbeck-Zarn:provider-key:kimi"), 0);
}

TEST_F(SecretCommands, AnotherProcessReadsWhatThisOneStored) {
  ASSERT_TRUE(set("deepseek", "sk-shared-across").ok);
  ASSERT_TRUE(set("zarn", "zk-2").ok);
  // Parsing without exceptions turns "<child failed>" into a discarded value, which compares
  // unequal and fails the check without throwing.
  EXPECT_EQ(json::parse(keys_seen_by_child(), nullptr, false), json({{"deepseek", "sk-shared-across"}, {"zarn", "zk-2"}}));
  // The next line starts a new child, so the removal is read afresh from the kernel.
  ASSERT_TRUE(set("deepseek", "").ok);
  EXPECT_EQ(json::parse(keys_seen_by_child(), nullptr, false), json({{"zarn", "zk-2"}}));
}

TEST_F(SecretCommands, NoLogLineCarriesKeyText) {
  const std::string secret = "sk-never-in-a-log-7f3a";
  ASSERT_TRUE(set("custom", secret).ok);
  ASSERT_TRUE(call("secret_provider_keys_get").ok);
  // The secret sits behind 40,000 filler characters, so a log line that quoted only the start of
  // the refused key would not contain it. The search for eight z's below catches that case.
  EXPECT_FALSE(set("custom", std::string(40000, 'z') + secret).ok);
  // Refused for its provider id, a path where the message names the id and could carry the key
  // along with it.
  EXPECT_FALSE(set("nobody", secret).ok);
  ASSERT_TRUE(set("custom", "").ok);
  auto lines = recorded->lines();
  EXPECT_FALSE(lines.empty());  // the commands do log, so the check below means something
  for (const auto& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find(secret), std::string::npos);
    EXPECT_EQ(line.find("zzzzzzzz"), std::string::npos);
  }
}

}  // namespace
}  // namespace zarn
