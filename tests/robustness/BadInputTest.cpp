// Every command of the program's table and every plugin command the bridge
// builds without a window, posted through the page bridge with hostile
// arguments: missing and wrongly typed fields, arguments that are no object,
// huge and malformed strings, out-of-range numbers and deep nesting. Each
// call must be answered (no crash, no hang) with a readable error text where
// the arguments are wrong, and the next call must still be answered. A NUL
// inside a path or folder is refused: the name would be cut there.
//
// The fields of a command are learnt from the command's own rejections: an
// empty call names the first missing key, a wrongly typed value names the
// type it expected, and so on until the arguments pass the readers; an empty
// record or a list of one empty record names its members the same way.
// Optional fields and members, which no rejection names, are learnt from the
// readers, which tell every key they look up. A new command is covered
// without a new line here.
//
// Nothing may reach the real desktop: the test runs with a fresh home, its
// own XDG folders with no handlers, no display and no session bus, and from
// a scratch working folder, so openers, the keyring and relative paths all
// land in the sandbox or fail.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/CommandRegistry.hpp"
#include "app/ExitTeardown.hpp"
#include "app/Setup.hpp"
#include "framework/dispatch/ArgumentReads.hpp"
#include "framework/ipc/CallRouter.hpp"
#include "framework/ipc/IpcSession.hpp"
#include "framework/ipc/UpdaterCommands.hpp"
#include "pty/PtySessions.hpp"
#include "updater/ProgramUpdater.hpp"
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
    // As a build without an update feed starts it.
    updater_->configure({"", "", "1.1.1"});
    framework::add_updater_commands(router_, app_, updater_);
    session_.add_event_commands();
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

  std::vector<std::string> plugin_commands() const { return router_.plugin_command_names(); }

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
  std::shared_ptr<UpdaterBackend> updater_ = updater::make_program_updater();
  // Every plugin command is granted: the walk is about what each does with
  // its arguments.
  CallRouter router_{[](std::string_view) { return true; }, [](Invoke& invoke) { return dispatch_command(invoke); }};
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

// A field of a command's arguments: a key, or a member of a record inside
// them, with a value its readers accept in `Fields::body` when one was found.
struct Field {
  json::json_pointer at;
  bool required = false;
  bool has_sample = true;
  std::string name() const { return at.back(); }
};

// The argument key a field is in: "workspaces" for /workspaces/0/id.
std::string top_of(const json::json_pointer& at) {
  auto text = at.to_string();
  return text.substr(1, text.find('/', 1) - 1);
}

// Every record inside the arguments, outermost first.
std::vector<json::json_pointer> records_in(const json& value, const json::json_pointer& at = {}) {
  std::vector<json::json_pointer> records;
  if (value.is_object() && !at.empty()) records.push_back(at);
  if (value.is_object())
    for (const auto& [key, item] : value.items()) {
      auto inner = records_in(item, at / key);
      records.insert(records.end(), inner.begin(), inner.end());
    }
  if (value.is_array())
    for (std::size_t i = 0; i < value.size(); ++i) {
      auto inner = records_in(value[i], at / i);
      records.insert(records.end(), inner.begin(), inner.end());
    }
  return records;
}

struct Fields {
  json body = json::object();
  std::vector<Field> fields;  // in the order they were learnt
  bool has(const json::json_pointer& at) const {
    return std::any_of(fields.begin(), fields.end(), [&](const Field& f) { return f.at == at; });
  }
};

// The name argument errors give a command: a plugin command's bare name.
std::string error_name(std::string_view command) {
  auto name = framework::split_plugin_command(command);
  return std::string(name ? name->command : command);
}

// Whether the answer rejects the key `top` (or a member inside it).
bool rejects(const Answer& answer, std::string_view command, const std::string& top) {
  return answer.answered && !answer.ok &&
         answer.error().starts_with("invalid args `" + top + "` for command `" + error_name(command) + "`");
}

// The required keys, learnt from the command's rejections.
void learn_required_keys(Bridge& bridge, std::string_view command, Fields& fields) {
  auto name = literal(error_name(command));
  const std::regex missing("command " + name + " missing required key (\\S+)");
  const std::regex wrong("^invalid args `([^`]+)` for command `" + name +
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
      fields.fields.push_back({json::json_pointer("/" + key), true});
    } else if (std::regex_search(text, m, wrong)) {
      std::string key = m[1];
      auto sample = sample_for(m[2]);
      if (!sample || fields.body.value(key, json()) == *sample) break;
      if (!fields.body.contains(key)) fields.fields.push_back({json::json_pointer("/" + key), true});
      fields.body[key] = *sample;
    } else {
      break;
    }
  }
}

// The required members of the record at `at`, learnt from the rejections of
// the key holding it: a missing member is named, and a wrongly typed one is
// the last one given. False when the readers name no member there.
bool learn_required_members(Bridge& bridge, std::string_view command, Fields& fields, const json::json_pointer& at,
                            const std::string& top) {
  const std::regex missing(": missing field `([^`]+)`$");
  const std::regex wrong(": invalid (?:type|value): .*, expected (.+)$");
  std::optional<json::json_pointer> last;
  bool learnt = false;
  for (int round = 0; round < 16; ++round) {
    auto answer = bridge.post(command, fields.body);
    if (!rejects(answer, command, top)) break;
    std::smatch m;
    std::string text = answer.error();
    if (std::regex_search(text, m, missing)) {
      auto member = at / std::string(m[1]);
      if (fields.has(member)) break;
      fields.body[member] = "x";
      fields.fields.push_back({member, true});
      last = member;
      learnt = true;
    } else if (std::regex_search(text, m, wrong) && last) {
      auto sample = sample_for(m[1]);
      if (!sample || fields.body[*last] == *sample) break;
      fields.body[*last] = *sample;
    } else {
      break;
    }
  }
  return learnt;
}

// Grows every empty list or record of the body into one with its required
// members, deepest last.
void learn_records(Bridge& bridge, std::string_view command, Fields& fields) {
  for (std::size_t i = 0; i < fields.fields.size(); ++i) {
    auto at = fields.fields[i].at;
    auto top = top_of(at);
    const json value = fields.body[at];
    if (value == json::array()) {
      fields.body[at] = json::array({json::object()});
      if (!learn_required_members(bridge, command, fields, at / 0, top)) fields.body[at] = value;
    } else if (value == json::object()) {
      learn_required_members(bridge, command, fields, at, top);
    }
  }
}

// A value the readers at `at` accept, added to the body; none when every
// candidate is rejected.
bool find_sample(Bridge& bridge, std::string_view command, Fields& fields, const json::json_pointer& at,
                 const std::string& top) {
  const json candidates[] = {"x", true, 1, 1.5, json::array(), json::object()};
  for (const auto& candidate : candidates) {
    fields.body[at] = candidate;
    if (!rejects(bridge.post(command, fields.body), command, top)) return true;
  }
  fields.body[at.parent_pointer()].erase(at.back());
  return false;
}

// The optional keys and members: what the readers look up beyond the
// required ones. A member is placed in the record whose answer changes when
// it holds a value no reader takes.
void learn_optional_fields(Bridge& bridge, std::string_view command, Fields& fields) {
  std::vector<std::pair<ReadPlace, std::string>> reads;
  std::mutex reads_mutex;
  watch_argument_reads([&](ReadPlace place, std::string_view name) {
    std::lock_guard lock(reads_mutex);
    reads.emplace_back(place, std::string(name));
  });
  bridge.post(command, fields.body);
  watch_argument_reads({});

  std::set<std::string> members;
  for (const auto& [place, name] : reads) {
    if (place == ReadPlace::Member) {
      members.insert(name);
      continue;
    }
    auto at = json::json_pointer("/" + name);
    if (fields.has(at)) continue;
    Field field{at, false};
    field.has_sample = find_sample(bridge, command, fields, at, name);
    fields.fields.push_back(field);
  }

  for (const auto& member : members) {
    for (const auto& record : records_in(fields.body)) {
      auto at = record / member;
      if (fields.has(at) || fields.body[record].contains(member)) continue;
      auto top = top_of(record);
      if (rejects(bridge.post(command, fields.body), command, top)) continue;
      fields.body[at] = 12345;
      bool read_here = rejects(bridge.post(command, fields.body), command, top);
      fields.body[record].erase(member);
      if (!read_here) continue;
      Field field{at, false};
      field.has_sample = find_sample(bridge, command, fields, at, top);
      fields.fields.push_back(field);
    }
  }
}

Fields learn_fields(Bridge& bridge, std::string_view command) {
  Fields fields;
  learn_required_keys(bridge, command, fields);
  learn_records(bridge, command, fields);
  learn_optional_fields(bridge, command, fields);
  return fields;
}

// A path or folder: a NUL inside would cut the name there.
bool names_a_path(const Field& field) {
  static const std::set<std::string> names = {"path", "cwd", "dir", "folder", "file", "from", "to", "defaultPath"};
  return names.contains(field.name());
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

// A name with a NUL is refused for that reason, not for another one the
// walk's other arguments may give.
void expect_nul_refused(const Answer& answer, std::string_view command, const Field& field, const std::string& where) {
  expect_readable_error(answer, where + " with a NUL");
  if (answer.ok || !answer.value.is_string()) return;
  auto text = answer.error();
  EXPECT_TRUE(text.find("NUL") != std::string::npos || rejects(answer, command, top_of(field.at)))
      << where << " with a NUL: " << text;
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
  constexpr std::string_view kNulCase = "a string with a NUL byte";
  // Hostile values of a field, as JSON text; each must be answered.
  const std::vector<std::pair<std::string_view, std::string>> hostile = {
      {kHugeCase, json(huge).dump()},
      {kNulCase, R"("a\u0000b")"},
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

  std::vector<std::string> names;
  for (auto name : program_commands().names()) names.emplace_back(name);
  auto plugins = bridge.plugin_commands();
  ASSERT_GE(plugins.size(), 7u) << "the event and updater plugin commands";
  names.insert(names.end(), plugins.begin(), plugins.end());
  ASSERT_GT(names.size(), 57u);
  // ZARN_BAD_INPUT_ONLY=<name> runs one command alone, to look into it.
  const char* only = std::getenv("ZARN_BAD_INPUT_ONLY");
  for (const auto& command : names) {
    if (only && *only && command != only) continue;
    SCOPED_TRACE(command);
    auto started = std::chrono::steady_clock::now();
    Fields fields = learn_fields(bridge, command);
    bool has_required = std::any_of(fields.fields.begin(), fields.fields.end(),
                                    [](const Field& f) { return f.required && f.at.parent_pointer().empty(); });

    // Arguments that are no object, or no JSON at all.
    for (std::string text : {"[]", "[1,2]", "\"s\"", "5", "true", "{", "{\"a\":}", "\xff\xfe"})
      expect_readable_error(bridge.post_text(command, text), "arguments " + text);
    expect_readable_error(bridge.post_text(command, nested_text(kDeepNesting)), "deeply nested arguments");
    expect_readable_error(bridge.post_text(command, "{\"k\":\"\xc3\x28\"}"), "invalid UTF-8 in the arguments");
    if (has_required) {
      expect_readable_error(bridge.post_text(command, "null"), "null arguments");
      expect_readable_error(bridge.post(command, json::object()), "empty arguments");
      expect_readable_error(bridge.post_raw(command, std::nullopt, std::vector<std::uint8_t>{1, 2, 3}),
                            "a bytes payload");
    } else {
      expect_answered(bridge.post_text(command, "null"), "null arguments");
      expect_answered(bridge.post_raw(command, std::nullopt, std::vector<std::uint8_t>{1, 2, 3}), "a bytes payload");
    }
    expect_alive(command + " with arguments that are no object");

    for (const auto& field : fields.fields) {
      auto where = field.at.to_string();
      SCOPED_TRACE(where);
      // A required field must be there and of its kind; an optional one may
      // be absent, and any answer will do as long as it is one.
      auto verdict = [&](const Answer& answer, const std::string& what) {
        if (field.required) expect_readable_error(answer, what);
        else expect_answered(answer, what);
      };
      const json sample = field.has_sample ? fields.body[field.at] : json();
      if (field.required) {
        json without = fields.body;
        without[field.at.parent_pointer()].erase(field.name());
        expect_readable_error(bridge.post(command, without), "missing " + where);
      }
      for (const auto& kind : kinds) {
        if (field.has_sample && same_kind(sample, kind)) continue;
        json body = fields.body;
        body[field.at] = kind;
        verdict(bridge.post(command, body), where + " as " + kind.dump());
      }
      json as_record = fields.body;
      as_record[field.at] = {{"nested", {{"deeper", json::array({1, "x", nullptr})}}}};
      if (!field.has_sample || !same_kind(sample, as_record[field.at]))
        verdict(bridge.post(command, as_record), where + " as a record");
      for (const auto& [what, value_text] : hostile) {
        // The huge string where a string is expected; elsewhere it would
        // only repeat the type check at great cost.
        if (what == kHugeCase && !sample.is_string()) continue;
        json body = fields.body;
        // Spliced in as text: the value may be one that this side's JSON
        // values cannot hold (nesting past their limits).
        const std::string slot = "\"\\u0001hostile slot\\u0001\"";
        body[field.at] = json::parse(slot);
        std::string text = body.dump();
        auto at = text.find(slot);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, slot.size(), value_text);
        auto answer = bridge.post_text(command, text);
        if (what == kNulCase && names_a_path(field)) expect_nul_refused(answer, command, field, where);
        else expect_answered(answer, where + " as " + std::string(what));
      }
      expect_alive(command + " with bad " + where);
    }
    std::string shown;
    for (const auto& field : fields.fields)
      shown += " " + field.at.to_string().substr(1) + (field.required ? "" : "?") + "=" +
               (field.has_sample ? fields.body[field.at].dump() : "none");
    std::printf("%-30s %5lld ms, fields:%s\n", command.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - started).count()),
                shown.empty() ? " none" : shown.c_str());
  }
}

}  // namespace
}  // namespace zarn
