// The program's file writes under a kill, a full disk and a read-only folder.
// A traced child performs each write and is killed with SIGKILL on entering
// its n-th file change (a write, rename, unlink or truncation), for every n
// in turn: afterwards the old content is intact or the new content whole,
// and the program's reader takes it. On a full or read-only file system, one
// with no inode left, or in a folder the writer may not add to (a small
// tmpfs in the child's own mount namespace) the write fails with the
// system's text, keeps the old content and leaves no temporary file behind;
// only the editor, in a folder it may not add to, writes the file in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "analytics/InstallId.hpp"
#include "diagnostics/PlainLog.hpp"
#include "editor/FileWriting.hpp"
#include "extensions/ExtensionFixtures.hpp"
#include "extensions/ExtensionListing.hpp"
#include "extensions/ExtensionState.hpp"
#include "extensions/ExtensionStore.hpp"
#include "extensions/ZipInstall.hpp"
#include "log/DailyFileSink.hpp"
#include "screenshot/CapturesFolder.hpp"
#include "support/ScratchDir.hpp"
#include "support/TracedChild.hpp"
#include "updater/Installer.hpp"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using Outcome = std::expected<void, std::string>;
using testing::read_file;
using testing::write_file;

constexpr int kKills = 50;

// What a folder holds, as one text: every regular file's path and bytes.
// Hidden entries (a write's staging files) are listed apart.
struct Snapshot {
  std::map<std::string, std::string> files;
  std::vector<std::string> hidden;
};

Snapshot snapshot(const fs::path& root) {
  Snapshot s;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    auto rel = fs::relative(it->path(), root).string();
    if (it->path().filename().string().starts_with(".")) {
      s.hidden.push_back(rel);
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) s.files[rel] = read_file(it->path());
  }
  return s;
}

std::string describe(const Snapshot& s) {
  std::string out;
  for (const auto& [name, bytes] : s.files) out += name + " (" + std::to_string(bytes.size()) + " bytes) ";
  return out.empty() ? "nothing" : out;
}

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

// One kind of write: `prepare` lays the old state in a folder, `write` makes
// the change, and `starts` is the program's reader taking what is there.
struct WriteCase {
  std::string name;
  std::function<void(const fs::path&)> prepare;
  std::function<Outcome(const fs::path&)> write;
  std::function<bool(const fs::path&)> starts = [](const fs::path&) { return true; };
  bool reports_failure = true;  // false: a failed write is ignored by design
  // Whether a folder holds the new state whole, when it cannot be compared
  // with a reference write (a fresh random id every time).
  std::function<bool(const Snapshot&)> new_whole;
  bool needs_room = true;  // false: the change frees room (a removal), so a full disk is no fault
  // It replaces one file through a temporary beside it: the rows for a file
  // system with no inode left and a folder the writer may not add to apply.
  bool replaces = false;
  // Where the folder takes no new file, it writes the file itself in place.
  bool writes_in_place = false;
};

AppPaths paths_in(const fs::path& dir) {
  AppPaths p;
  p.data_dir = dir / "data";
  p.temp_dir = dir / "tmp";
  return p;
}

screenshot::RgbaImage image() {
  screenshot::RgbaImage img(512, 512);
  auto noise = random_bytes(img.pixels.size(), 7);  // noise: the PNG stays large
  std::copy(noise.begin(), noise.end(), img.pixels.begin());
  return img;
}

const std::string& old_zip() {
  static const std::string z = testing::make_zip({{"extension.json", testing::manifest_text("com.zarn.kill", "Old")},
                                                  {"index.html", random_bytes(256 << 10, 1)}});
  return z;
}
const std::string& new_zip() {
  static const std::string z = testing::make_zip({{"extension.json", testing::manifest_text("com.zarn.kill", "New")},
                                                  {"index.html", random_bytes(1 << 20, 2)},
                                                  {"lib/big.js", random_bytes(512 << 10, 3)}});
  return z;
}

bool lists_one_whole_extension_or_none(const fs::path& dir) {
  AppHandle app(std::make_shared<ManualMainThread>(), paths_in(dir), 1);
  app.state().manage(std::make_shared<extensions::ExtensionState>());
  auto list = extensions::list_all_extensions(app);
  for (const auto& info : list)
    if (info.source == "user" && !info.valid) return false;
  return true;
}

// The log: lines into the daily file across UTC midnight (the rotation
// starts the next day's file) and into the plain "zarn.log". Some lines span
// pages and one is 1 MiB, so a kill can land inside a single write. Each old
// file is a whole number of pages, so a full disk has no room left in it.
const log::TimePoint kBeforeMidnight = std::chrono::sys_days{std::chrono::December / 14 / 2026} - std::chrono::seconds(1);
const log::TimePoint kAfterMidnight = kBeforeMidnight + std::chrono::seconds(2);
const std::size_t kLogLineSizes[] = {80, 5000, 300, 1 << 20, 120, 70000, 90, 200000, 60};

std::string log_message(std::size_t i) {
  auto head = "line " + std::to_string(i) + " ";
  return head + std::string(kLogLineSizes[i] - head.size(), static_cast<char>('a' + i));
}

std::string old_log_text(std::size_t size, char fill) {
  std::string text;
  while (text.size() < size) text += std::string(63, fill) + "\n";
  return text;
}

fs::path log_dir(const fs::path& d) { return d / "log"; }

// `message` alone (a daily file's line here) or after a time and a level (the
// plain log's), and nothing else: a line joined onto a torn one is not.
bool is_log_line(std::string_view line, std::string_view message) {
  if (line == message) return true;
  constexpr std::string_view kLevel = " [INFO] ";
  if (line.size() <= message.size() + kLevel.size() || !line.ends_with(message)) return false;
  auto head = line.substr(0, line.size() - message.size());
  if (!head.ends_with(kLevel)) return false;
  head.remove_suffix(kLevel.size());
  return head.find_first_not_of("0123456789-:.TZ") == std::string_view::npos;
}

// Whether `text` is `old` followed by whole lines, each ending in one of the
// messages (the plain log puts a time and a level before it), and, where
// `torn_end` allows, a last line cut short: a kill can stop a single write
// partway, and the next start cuts that line off.
bool old_then_whole_lines(const std::string& text, const std::string& old, bool torn_end) {
  if (!text.starts_with(old)) return false;
  std::string_view rest(text);
  rest.remove_prefix(old.size());
  while (!rest.empty()) {
    auto end = rest.find('\n');
    if (end == std::string_view::npos) return torn_end;
    auto line = rest.substr(0, end);
    bool known = is_log_line(line, "started again");
    for (std::size_t i = 0; i < std::size(kLogLineSizes) && !known; ++i) known = is_log_line(line, log_message(i));
    if (!known) return false;
    rest.remove_prefix(end + 1);
  }
  return true;
}

const std::string kOldDaily = old_log_text(8192, 'd');
const std::string kOldPlain = old_log_text(4096, 'p');

// Right after a kill the next day's file, when there is one, holds at least
// its first line; once the program has started, every line of the files it
// opens is whole. The day before's file it never opens again: a line a kill
// cut there stays cut, and nothing is ever appended onto it.
bool log_files_whole(const Snapshot& s, bool after_kill) {
  for (const auto& [name, text] : s.files) {
    bool whole = name == "log/zarn.log.2026-12-13"   ? old_then_whole_lines(text, kOldDaily, true)
                 : name == "log/zarn.log.2026-12-14" ? old_then_whole_lines(text, "", after_kill) &&
                                                           !(after_kill && text.empty())
                 : name == "log/zarn.log"            ? old_then_whole_lines(text, kOldPlain, after_kill)
                                                     : !name.starts_with("log/");  // the full disk's filler
    if (!whole) return false;
  }
  return s.hidden.empty();
}

// A later start: it opens the day's file and the plain log and writes a line
// to each (which a full or read-only disk refuses), and every file holds
// whole lines only.
bool log_starts(const fs::path& d) {
  if (auto sink = log::DailyFileSink::open(log_dir(d), kAfterMidnight)) {
    (*sink)->write_line(kAfterMidnight, "started again\n");
    diagnostics::PlainLog plain;
    plain.open_once(log_dir(d) / "zarn.log");
    plain.append("info", "started again");
  }
  return log_files_whole(snapshot(d), false);
}

std::vector<WriteCase> cases() {
  return {
      {"the editor's save",
       [](const fs::path& d) { write_file(d / "notes.txt", random_bytes(1 << 20, 10)); },
       [](const fs::path& d) -> Outcome {
         auto r = editor::write_file((d / "notes.txt").string(), random_bytes(3 << 19, 11));
         if (!r) return std::unexpected(r.error());
         return {};
       },
       [](const fs::path&) { return true; }, true, nullptr, true, true, true},
      {"an update install",
       [](const fs::path& d) {
         write_file(d / "zarn", random_bytes(1 << 20, 20));
         fs::permissions(d / "zarn", fs::perms::owner_all);
       },
       [](const fs::path& d) { return updater::replace_executable(d / "zarn", random_bytes(2 << 20, 21)); },
       [](const fs::path&) { return true; }, true, nullptr, true, true},
      {"an extension install",
       [](const fs::path& d) {
         auto dest = *extensions::user_extensions_dir(paths_in(d)) / "kill";
         ASSERT_TRUE(extensions::install_zip_blocking(old_zip(), dest, "com.zarn.kill", {}));
       },
       [](const fs::path& d) {
         auto dest = *extensions::user_extensions_dir(paths_in(d)) / "kill";
         return extensions::install_zip_blocking(new_zip(), dest, "com.zarn.kill", {});
       },
       lists_one_whole_extension_or_none},
      {"an extension removal",
       [](const fs::path& d) {
         auto dest = *extensions::user_extensions_dir(paths_in(d)) / "kill";
         ASSERT_TRUE(extensions::install_zip_blocking(new_zip(), dest, "com.zarn.kill", {}));
       },
       [](const fs::path& d) {
         AppHandle app(std::make_shared<ManualMainThread>(), paths_in(d), 1);
         app.state().manage(std::make_shared<extensions::ExtensionState>());
         return extensions::remove_extension(app, "com.zarn.kill");
       },
       lists_one_whole_extension_or_none, true, nullptr, false},
      {"the capture folder's write",
       [](const fs::path& d) { fs::create_directories(screenshot::captures_dir(paths_in(d))); },
       [](const fs::path& d) -> Outcome {
         static const auto img = image();
         auto r = screenshot::save_capture(paths_in(d), img);
         if (!r) return std::unexpected(r.error());
         return {};
       },
       [](const fs::path&) { return true; }, true, nullptr, true, true},
      {"the install id",
       [](const fs::path& d) { fs::create_directories(d / "id"); },
       [](const fs::path& d) -> Outcome {
         (void)analytics::read_or_make_install_id(d / "id");
         return {};
       },
       [](const fs::path& d) { return analytics::read_or_make_install_id(d / "id").size() == 36; }, false,
       [](const Snapshot& s) { return s.files.size() == 1 && s.files.begin()->second.size() == 36; }, true, true},
      {"the log's lines and its rotation",
       [](const fs::path& d) {
         write_file(log_dir(d) / "zarn.log.2026-12-13", kOldDaily);
         write_file(log_dir(d) / "zarn.log", kOldPlain);
       },
       [](const fs::path& d) -> Outcome {
         auto sink = log::DailyFileSink::open(log_dir(d), kBeforeMidnight);
         if (!sink) return std::unexpected(sink.error());
         diagnostics::PlainLog plain;
         plain.open_once(log_dir(d) / "zarn.log");
         for (std::size_t i = 0; i < std::size(kLogLineSizes); ++i) {
           auto time = i < std::size(kLogLineSizes) / 2 ? kBeforeMidnight : kAfterMidnight;
           (*sink)->write_line(time, log_message(i) + "\n");
           plain.append("info", log_message(i));
         }
         return {};
       },
       log_starts, false, [](const Snapshot& s) { return log_files_whole(s, true); }},
  };
}

// Runs `body` in a child and answers its exit status.
int in_child(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The old and the new state of a case, each made whole by a child.
struct States {
  Snapshot before, after;
  std::chrono::microseconds took{};
};

States whole_states(const WriteCase& c, const fs::path& dir) {
  States s;
  c.prepare(dir);
  s.before = snapshot(dir);
  auto start = std::chrono::steady_clock::now();
  int status = in_child([&] { return c.write(dir) ? 0 : 1; });
  s.took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": the uninterrupted write failed";
  s.after = snapshot(dir);
  return s;
}

// The visible files, ignoring names made new by each write (a capture's
// file is named afresh every time): compared by content only.
std::multiset<std::string> contents(const Snapshot& s) {
  std::multiset<std::string> out;
  for (const auto& [name, bytes] : s.files) out.insert(bytes);
  return out;
}

// A system call that changes files: the points a kill is aimed at.
bool changes_files(unsigned long nr) {
  switch (nr) {
    case SYS_write: case SYS_pwrite64: case SYS_writev: case SYS_pwritev: case SYS_pwritev2:
    case SYS_rename: case SYS_renameat: case SYS_renameat2:
    case SYS_unlink: case SYS_unlinkat:
    case SYS_ftruncate: case SYS_truncate:
      return true;
    default:
      return false;
  }
}

// Runs `body` in a traced child, killed on entering its `kill_at`-th file
// change (counted from 0), before that call does anything; without
// `kill_at` it runs to its end. Answers the number of changes it entered,
// or none when it cannot be traced here.
std::optional<int> traced_run(const std::function<int()>& body, std::optional<int> kill_at) {
  int changes = 0;
  auto traced = testing::run_traced(body, [&](unsigned long nr) {
    if (!changes_files(nr)) return testing::AtCall::Go;
    if (kill_at && changes == *kill_at) return testing::AtCall::Kill;
    ++changes;
    return testing::AtCall::Go;
  });
  if (!traced) return std::nullopt;
  return changes;
}

// Which changes to kill at: all of them, or kKills spread evenly from the
// first to the last.
std::vector<int> kill_points(int changes) {
  std::vector<int> points;
  if (changes <= kKills) {
    for (int n = 0; n < changes; ++n) points.push_back(n);
    return points;
  }
  for (int k = 0; k < kKills; ++k) points.push_back(static_cast<int>(static_cast<long>(k) * (changes - 1) / (kKills - 1)));
  return points;
}

TEST(KillMidWrite, OldOrNewContentSurvivesEveryKill) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir reference;
    auto states = whole_states(c, reference.path());
    auto before = contents(states.before);
    auto after = contents(states.after);
    ASSERT_NE(before, after) << "the write changed nothing";
    auto is_new = [&](const Snapshot& s) { return c.new_whole ? c.new_whole(s) : contents(s) == after; };
    testing::ScratchDir counted;
    c.prepare(counted.path());
    auto changes = traced_run([&] { return c.write(counted.path()) ? 0 : 1; }, std::nullopt);
    if (!changes) GTEST_SKIP() << "a child cannot be traced here";
    ASSERT_GT(*changes, 0) << "the write changed no file";
    int torn = 0, old_kept = 0, new_whole = 0;
    for (int at : kill_points(*changes)) {
      testing::ScratchDir dir;
      c.prepare(dir.path());
      (void)traced_run([&] { return c.write(dir.path()) ? 0 : 1; }, at);
      auto now = snapshot(dir.path());
      auto seen = contents(now);
      if (seen == before) ++old_kept;
      else if (is_new(now)) ++new_whole;
      else {
        ++torn;
        ADD_FAILURE() << "a kill at change " << at << " of " << *changes << " left " << describe(now)
                      << "; before: " << describe(states.before) << "; after: " << describe(states.after);
      }
      EXPECT_TRUE(c.starts(dir.path())) << "kill at change " << at << ": the program does not take what was left";
    }
    std::printf("%s: %d changes; %d kills kept the old content, %d found the new one whole, %d torn\n", c.name.c_str(),
                *changes, old_kept, new_whole, torn);
  }
}

// In a child with its own mount namespace: a small tmpfs at `dir`, the old
// state laid in it, then the fault made, and the write. The child checks and
// reports through its exit code and a pipe.
enum class Fault { Full, NoInodeLeft, ReadOnly, FolderRefuses, FolderRefusesAndFull };

const char* fault_name(Fault fault) {
  switch (fault) {
    case Fault::Full: return "on a full disk";
    case Fault::NoInodeLeft: return "with no inode left";
    case Fault::ReadOnly: return "in a read-only folder";
    case Fault::FolderRefuses: return "in a folder the writer may not add to";
    case Fault::FolderRefusesAndFull: return "in a folder the writer may not add to, on a full disk";
  }
  return "";
}

bool applies(const WriteCase& c, Fault fault) {
  switch (fault) {
    case Fault::Full: return c.needs_room;
    case Fault::ReadOnly: return true;
    default: return c.replaces;
  }
}

struct FaultReport {
  bool ran = false;
  std::string skip;     // why the fault could not be made here
  std::string verdict;  // empty when the write behaved
};

// Fills what is left of the file system: its room, or its inodes.
void fill_blocks(const fs::path& dir) {
  std::string block(64 << 10, 'f');
  if (FILE* f = std::fopen((dir / "filler").c_str(), "wb")) {
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    std::fclose(f);
  }
}

void fill_inodes(const fs::path& dir) {
  for (int n = 0;; ++n) {
    int fd = ::open((dir / ("inode-" + std::to_string(n))).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ::close(fd);
  }
}

// The files become the writer's, the folders stay root's: the writer may
// change every file but add none. The files are given to "nobody".
std::string become_writer_of_files_only(const fs::path& dir) {
  constexpr uid_t kNobody = 65534;
  std::error_code ec;
  // The way down to the file system is open to the writer (the scratch
  // folder above it is private to root).
  if (::chmod(dir.parent_path().c_str(), 0755) != 0) return std::string("cannot open the way: ") + std::strerror(errno);
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && ::chown(it->path().c_str(), kNobody, kNobody) != 0)
      return std::string("cannot give a file away: ") + std::strerror(errno);
  if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
      ::setresuid(kNobody, kNobody, kNobody) != 0)
    return std::string("cannot drop privileges: ") + std::strerror(errno);
  return {};
}

FaultReport write_under_fault(const WriteCase& c, const fs::path& dir, Fault fault) {
  int fds[2];
  if (::pipe(fds) != 0) return {false, "no pipe"};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    auto say = [&](const std::string& text, int code) {
      (void)!::write(fds[1], text.data(), text.size());
      ::_exit(code);
    };
    if (::unshare(CLONE_NEWNS) != 0) say(std::string("no mount namespace: ") + std::strerror(errno), 2);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) say("cannot make mounts private", 2);
    fs::create_directories(dir);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16m,nr_inodes=256,mode=0755") != 0)
      say(std::string("cannot mount a tmpfs: ") + std::strerror(errno), 2);
    c.prepare(dir);
    bool refused = fault == Fault::FolderRefuses || fault == Fault::FolderRefusesAndFull;
    if (fault == Fault::ReadOnly) {
      if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        say(std::string("cannot remount read-only: ") + std::strerror(errno), 2);
    }
    // Full: so that the write's first block finds no room.
    if (fault == Fault::Full || fault == Fault::FolderRefusesAndFull) fill_blocks(dir);
    if (fault == Fault::NoInodeLeft) fill_inodes(dir);
    if (refused)
      if (auto problem = become_writer_of_files_only(dir); !problem.empty()) say(problem, 2);
    auto before = snapshot(dir);
    auto outcome = c.write(dir);
    auto now = snapshot(dir);
    // Only the editor, in a folder it may not add to but on a disk with room,
    // writes the file itself.
    bool succeeds = c.writes_in_place && fault == Fault::FolderRefuses;
    std::string verdict;
    if (succeeds) {
      if (!outcome) verdict += "the write failed: " + outcome.error() + "; ";
      if (contents(now) == contents(before)) verdict += "the file kept its old content; ";
    } else {
      if (c.reports_failure && outcome) verdict += "the write reported success; ";
      if (!outcome && outcome.error().empty()) verdict += "the error has no text; ";
      if (!outcome && c.reports_failure) std::printf("  %s: %s\n", fault_name(fault), outcome.error().c_str());
      if (contents(now) != contents(before)) verdict += "the old content changed: " + describe(now) + "; ";
    }
    if (now.hidden.size() > before.hidden.size()) verdict += "a temporary file was left: " + now.hidden.back() + "; ";
    if (!c.starts(dir)) verdict += "the program does not take what is there; ";
    std::fflush(stdout);
    say(verdict, verdict.empty() ? 0 : 1);
  }
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return {true, "", "the child died: " + text};
  if (WEXITSTATUS(status) == 2) return {false, text, ""};
  return {true, "", text};
}

TEST(KillMidWrite, FaultyFoldersFailClearlyAndKeepTheOldContent) {
  for (auto fault : {Fault::Full, Fault::NoInodeLeft, Fault::ReadOnly, Fault::FolderRefuses, Fault::FolderRefusesAndFull}) {
    for (const auto& c : cases()) {
      if (!applies(c, fault)) continue;
      SCOPED_TRACE(c.name + " " + fault_name(fault));
      testing::ScratchDir dir;
      auto report = write_under_fault(c, dir.path() / "fs", fault);
      if (!report.ran) GTEST_SKIP() << "a small file system cannot be made here: " << report.skip;
      EXPECT_EQ(report.verdict, "");
    }
  }
}

}  // namespace
}  // namespace zarn
