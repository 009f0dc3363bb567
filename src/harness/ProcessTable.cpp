/*
 * Turns the numbered folders of a proc tree into records. For each pid, read_process_table reads
 * "stat", which parse_stat splits into name, state and parent, then "cmdline", which
 * command_line_text joins to that name. A process whose files cannot be read or parsed is left
 * out, and no state is kept between calls.
 */
#include "harness/ProcessTable.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <system_error>

#include "base/process/UniqueFd.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::harness {
namespace {

// /proc files report size 0, so they are read until the end.
std::optional<std::string> read_whole(const std::filesystem::path& path) {
  process::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string data;
  char buffer[4096];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    // A signal can interrupt the read before any byte arrives; that is not a failure, so the read
    // is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return data;
    data.append(buffer, static_cast<std::size_t>(n));
  }
}

std::optional<std::uint32_t> parse_number(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit without an error, so "12a" would pass as 12; comparing
  // the end refuses it. A number beyond 32 bits comes back as an error.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

void append_lower(std::string& out, std::string_view bytes) {
  // Only A to Z are shifted; the bytes of longer UTF-8 sequences lie outside that range and pass
  // unchanged.
  for (char c : text::decode_lossy_utf8(bytes)) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<StatFields> parse_stat(std::string_view stat) {
  auto open = stat.find('(');
  // Searching from the back keeps brackets inside the name: "7 (a) b) S 1 0" gives the name "a)
  // b", state S and parent 1.
  auto close = stat.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  // After the name: " <state> <ppid> ...".
  auto rest = stat.substr(close + 1);
  if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') return std::nullopt;
  // With no blank after the number the count becomes huge, and substr cuts it to what is left.
  auto ppid_text = rest.substr(3, rest.find(' ', 3) - 3);
  auto parent = parse_number(ppid_text);
  if (!parent) return std::nullopt;
  return StatFields{std::string(stat.substr(open + 1, close - open - 1)), rest[1], *parent};
}

std::string command_line_text(std::string_view name, std::string_view cmdline) {
  std::string line;
  append_lower(line, name);
  // Each argument ends with a NUL; a last one without it still counts.
  while (!cmdline.empty()) {
    auto end = cmdline.find('\0');
    line += ' ';
    append_lower(line, cmdline.substr(0, end));
    if (end == std::string_view::npos) break;
    // Drops the argument and its NUL. "ls\0-L\0" after the name "ls" gives "ls ls -l"; an empty
    // argument still adds its blank.
    cmdline.remove_prefix(end + 1);
  }
  return line;
}

std::vector<ProcessRecord> read_process_table(const std::filesystem::path& proc) {
  std::vector<ProcessRecord> table;
  std::error_code error;
  std::filesystem::directory_iterator it(proc, error), end;
  // The error_code overloads do not throw on a folder error: one that cannot be opened gives an
  // empty table, and a failed step ends the loop with the records so far.
  for (; !error && it != end; it.increment(error)) {
    const auto& entry = *it;
    auto pid = parse_number(entry.path().filename().native());
    if (!pid) continue;  // not a process folder
    auto stat_text = read_whole(entry.path() / "stat");
    auto fields = stat_text ? parse_stat(*stat_text) : std::nullopt;
    if (!fields || fields->state == 'Z' || fields->state == 'X') continue;
    auto cmdline = read_whole(entry.path() / "cmdline");
    if (!cmdline) continue;  // it ended meanwhile
    ProcessRecord record;
    record.pid = *pid;
    if (fields->parent != 0) record.parent = fields->parent;
    record.line = command_line_text(fields->name, *cmdline);
    table.push_back(std::move(record));
  }
  return table;
}

}  // namespace zarn::harness
