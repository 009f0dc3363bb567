// Every command of the program's table, posted through the page bridge with
// hostile arguments: missing and wrongly typed fields, arguments that are no
// object, huge and malformed strings, out-of-range numbers and deep nesting.
// Each call must be answered (no crash, no hang) with a readable error text
// where the arguments are wrong, and the next call must still be answered.
//
// The fields of a command are learnt from the command's own rejections: an
// empty call names the first missing key, a wrongly typed value names the
// type it expected, and so on until the arguments pass the readers. A new
// command is covered without a new line here.
//
// Nothing may reach the real desktop: the test runs with a fresh home, its
// own XDG folders with no handlers, no display and no session bus, and from
// a scratch working folder, so openers, the keyring and relative paths all
// land in the sandbox or fail.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/CommandRegistry.hpp"
#include "app/ExitTeardown.hpp"
#include "app/Setup.hpp"
#include "framework/ipc/CallRouter.hpp"
#include "framework/ipc/IpcSession.hpp"
#include "pty/PtySessions.hpp"
#include "support/ScratchDir.hpp"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using framework::CallRouter;
using framework::IpcSession;
using framework::LaunchKey;
using framework::RawIpcMessage;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr int kAnswerTimeoutMs = 30000;
constexpr std::size_t kHugeString = 16u << 20;
constexpr int kDeepNesting = 100000;
constexpr const char* kHugeCase = "a 16 MiB string";

// What the page reads back: [ok, value].
struct Answer {
  bool answered = false;
  bool ok = false;
  json value;
  std::string error() const { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

// A fresh home and XDG folders, no display, no session bus, no catalog.
class Sandbox {
 public:
  Sandbox() {
    for (auto sub : {"home", "config", "data", "cache", "runtime", "share", "work"})
      fs::create_directories(root_.path() / sub);
    fs::permissions(root_.path() / "runtime", fs::perms::owner_all);
    set("HOME", root_ / "home");
    set("XDG_CONFIG_HOME", root_ / "config");
    set("XDG_DATA_HOME", root_ / "data");
    set("XDG_CACHE_HOME", root_ / "cache");
    set("XDG_RUNTIME_DIR", root_ / "runtime");
    set("XDG_DATA_DIRS", root_ / "share");
    set("XDG_CONFIG_DIRS", root_ / "config");
    set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    set("SHELL", "/bin/sh");
    for (auto name : {"DISPLAY", "WAYLAND_DISPLAY", "BROWSER", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                      "ZARN_EXTENSION_CATALOG_URL", "ZARN_TEST_AUTH_CONFIG", "ZARN_TEST_UPDATER_CONFIG"})
      ::unsetenv(name);
    old_cwd_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  ~Sandbox() {
    std::error_code ec;
    fs::current_path(old_cwd_, ec);
    for (auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  const fs::path& root() const { return root_.path(); }

 private:
  void set(const std::string& name, const fs::path& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  testing::ScratchDir root_;
  fs::path old_cwd_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// The program's table behind the real bridge session, headless.
class Bridge {
 public:
  explicit Bridge(const fs::path& root) : app_(main_, paths(root), 2) {
    manage_records(app_);
  }
  ~Bridge() {
    exit_teardown(app_);
    if (auto terminals = app_.state().get<pty::PtySessions>()) terminals->wait_for_threads(10s);
  }

  // Posts one call as the bridge does, the arguments as JSON text (or bytes).
  Answer post_raw(std::string_view command, std::optional<std::string> args_text,
                  std::optional<std::vector<std::uint8_t>> bytes = std::nullopt) {
    RawIpcMessage raw;
    raw.key = kKey;
    raw.page = "page";
    raw.seq = static_cast<double>(seq_++);
    raw.command = std::string(command);
    raw.args_json = std::move(args_text);
    raw.bytes = std::move(bytes);
    auto reply = std::make_shared<std::optional<std::string>>();
    session_.receive(std::move(raw), [reply](std::string text) { *reply = std::move(text); });
    main_->run_until([&] { return reply->has_value(); }, kAnswerTimeoutMs);
    if (!reply->has_value()) return {};
    json decoded = json::parse(**reply, nullptr, false);
    if (!decoded.is_array() || decoded.size() != 2 || !decoded[0].is_boolean()) return {};
    return Answer{true, decoded[0].get<bool>(), decoded[1]};
  }
  Answer post(std::string_view command, const json& args) { return post_raw(command, args.dump()); }
  Answer post_text(std::string_view command, std::string args_text) { return post_raw(command, std::move(args_text)); }

 private:
  static AppPaths paths(const fs::path& root) {
    AppPaths p;
    p.data_dir = root / "data" / "zarn";
    p.log_dir = root / "data" / "zarn" / "logs";
    p.home_dir = root / "home";
    p.temp_dir = root / "work";
    return p;
  }

  std::shared_ptr<ManualMainThread> main_ = std::make_shared<ManualMainThread>();
  AppHandle app_;
  CallRouter router_{[](std::string_view) { return false; }, [](Invoke& invoke) { return dispatch_command(invoke); }};
  IpcSession session_{LaunchKey(kKey), router_, app_,
                      [](const std::string&, framework::Batch, framework::BatchDone done) { done(true, {}); }};
  std::uint64_t seq_ = 0;
};

// A value the readers accept for the type a rejection text names.
std::optional<json> sample_for(const std::string& expected) {
  static const std::map<std::string, json> samples = {
      {"a string", "x"},
      {"u16", 1},
      {"u32", 1},
      {"i32", 1},
      {"usize", 1},
      {"f64", 1.0},
      {"a boolean", true},
      {"a sequence", json::array()},
      {"a map", json::object()},
      {"a channel reference", std::string(kChannelRefPrefix) + "7"},
  };
  auto it = samples.find(expected);
  if (it == samples.end()) return std::nullopt;
  return it->second;
}

std::string literal(std::string_view text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(std::string(text), special, R"(\$&)");
}

// The command's required keys with values its readers accept, learnt from
// its own rejections.
struct Fields {
  json body = json::object();
  std::vector<std::string> keys;  // in the order the command asked for them
};

Fields learn_fields(Bridge& bridge, std::string_view command) {
  Fields fields;
  const std::regex missing("command " + literal(command) + " missing required key (\\S+)");
  const std::regex wrong("^invalid args `([^`]+)` for command `" + literal(command) +
                         "`: invalid (?:type|value): .*, expected (.+)$");
  for (int round = 0; round < 16; ++round) {
    auto answer = bridge.post(command, fields.body);
    if (!answer.answered || answer.ok) break;
    std::smatch m;
    std::string text = answer.error();
    if (std::regex_search(text, m, missing)) {
      std::string key = m[1];
      if (fields.body.contains(key)) break;
      fields.body[key] = "x";
      fields.keys.push_back(key);
    } else if (std::regex_search(text, m, wrong)) {
      std::string key = m[1];
      auto sample = sample_for(m[2]);
      if (!sample || fields.body.value(key, json()) == *sample) break;
      if (!fields.body.contains(key)) fields.keys.push_back(key);
      fields.body[key] = *sample;
    } else {
      break;
    }
  }
  return fields;
}

// A JSON text of `depth` nested arrays.
std::string nested_text(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

bool same_kind(const json& a, const json& b) {
  if (a.is_number() && b.is_number()) return a.is_number_float() == b.is_number_float() || a.is_number_float();
  return a.type() == b.type();
}

// One hostile call's verdict: answered, and an error text a person can read.
void expect_readable_error(const Answer& answer, const std::string& what) {
  ASSERT_TRUE(answer.answered) << what << ": no answer";
  EXPECT_FALSE(answer.ok) << what << ": succeeded with " << answer.value.dump().substr(0, 200);
  if (answer.ok) return;
  ASSERT_TRUE(answer.value.is_string()) << what << ": the error is no text: " << answer.value.dump().substr(0, 200);
  auto text = answer.value.get<std::string>();
  EXPECT_FALSE(text.empty()) << what;
  EXPECT_EQ(text.find("json.exception"), std::string::npos) << what << ": " << text.substr(0, 300);
}

void expect_answered(const Answer& answer, const std::string& what) {
  ASSERT_TRUE(answer.answered) << what << ": no answer";
  if (answer.ok) return;
  ASSERT_TRUE(answer.value.is_string()) << what << ": the error is no text";
  EXPECT_EQ(answer.value.get<std::string>().find("json.exception"), std::string::npos)
      << what << ": " << answer.value.get<std::string>().substr(0, 300);
}

class BadInput : public ::testing::Test {
 protected:
  Sandbox sandbox;
  Bridge bridge{sandbox.root()};

  // The program still answers: a command that needs nothing.
  void expect_alive(const std::string& after) {
    auto answer = bridge.post("is_debug_build", json::object());
    ASSERT_TRUE(answer.answered && answer.ok) << "no answer after " << after;
  }
};

TEST_F(BadInput, EveryCommandRejectsBadArgumentsAndTheNextCallIsAnswered) {
  const std::string huge(kHugeString, 'a');
  // Hostile values of a field, as JSON text; each must be answered.
  const std::vector<std::pair<std::string_view, std::string>> hostile = {
      {kHugeCase, json(huge).dump()},
      {"a string with a NUL byte", R"("a\u0000b")"},
      {"a lone surrogate", R"("\udc00x")"},
      {"a negative number", "-1"},
      {"a huge number", "1e300"},
      {"a number past 64 bits", "18446744073709551616"},
      {"the largest 64-bit number", "18446744073709551615"},
      {"a fractional number", "0.5"},
      {"deeply nested arrays", nested_text(kDeepNesting)},
  };
  // Values of every JSON kind, for the wrong-type checks.
  const std::vector<json> kinds = {nullptr, true, -1, 0.5, "x", json::array(), json::object()};

  auto names = program_commands().names();
  ASSERT_GT(names.size(), 50u);
  // ZARN_BAD_INPUT_ONLY=<name> runs one command alone, to look into it.
  const char* only = std::getenv("ZARN_BAD_INPUT_ONLY");
  for (auto name : names) {
    std::string command(name);
    if (only && *only && command != only) continue;
    SCOPED_TRACE(command);
    auto started = std::chrono::steady_clock::now();
    Fields fields = learn_fields(bridge, command);

    // Arguments that are no object, or no JSON at all.
    for (std::string text : {"[]", "[1,2]", "\"s\"", "5", "true", "{", "{\"a\":}", "\xff\xfe"})
      expect_readable_error(bridge.post_text(command, text), "arguments " + text);
    expect_readable_error(bridge.post_text(command, nested_text(kDeepNesting)), "deeply nested arguments");
    expect_readable_error(bridge.post_text(command, "{\"k\":\"\xc3\x28\"}"), "invalid UTF-8 in the arguments");
    if (!fields.keys.empty()) {
      expect_readable_error(bridge.post_text(command, "null"), "null arguments");
      expect_readable_error(bridge.post(command, json::object()), "empty arguments");
      expect_readable_error(bridge.post_raw(command, std::nullopt, std::vector<std::uint8_t>{1, 2, 3}),
                            "a bytes payload");
    } else {
      expect_answered(bridge.post_text(command, "null"), "null arguments");
      expect_answered(bridge.post_raw(command, std::nullopt, std::vector<std::uint8_t>{1, 2, 3}), "a bytes payload");
    }
    expect_alive(command + " with arguments that are no object");

    for (const auto& key : fields.keys) {
      SCOPED_TRACE(key);
      json without = fields.body;
      without.erase(key);
      expect_readable_error(bridge.post(command, without), "missing " + key);
      for (const auto& kind : kinds) {
        if (same_kind(fields.body[key], kind)) continue;
        json body = fields.body;
        body[key] = kind;
        expect_readable_error(bridge.post(command, body), key + " as " + kind.dump());
      }
      json as_record = fields.body;
      as_record[key] = {{"nested", {{"deeper", json::array({1, "x", nullptr})}}}};
      if (!same_kind(fields.body[key], as_record[key]))
        expect_readable_error(bridge.post(command, as_record), key + " as a record");
      for (const auto& [what, value_text] : hostile) {
        // The huge string where a string is expected; elsewhere it would
        // only repeat the type check at great cost.
        if (what == kHugeCase && !fields.body[key].is_string()) continue;
        json body = fields.body;
        body[key] = nullptr;
        // Spliced in as text: the value may be one that this side's JSON
        // values cannot hold (nesting past their limits).
        std::string text = body.dump();
        auto slot = text.find("\"" + key + "\":null");
        ASSERT_NE(slot, std::string::npos);
        text.replace(slot + key.size() + 3, 4, value_text);
        expect_answered(bridge.post_text(command, text), key + " as " + std::string(what));
      }
      expect_alive(command + " with bad " + key);
    }
    std::string keys;
    for (const auto& key : fields.keys) keys += " " + key + "=" + fields.body[key].dump();
    std::printf("%-26s %5lld ms, fields:%s\n", command.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - started).count()),
                keys.empty() ? " none" : keys.c_str());
  }
}

}  // namespace
}  // namespace zarn
