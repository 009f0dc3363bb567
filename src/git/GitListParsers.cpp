/*
 * Turns git's line output into records and the records into JSON. Log and branch output both go
 * through the same line splitter, which hands out views into the caller's text, so that text must
 * outlive them. The log format and the log line parser form a pair: the order of the pieces in one
 * must match the other.
 */
#include "git/GitListParsers.hpp"

#include "base/text/Utf8Text.hpp"

namespace zarn::git {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    // Only a "\r" directly before "\n" goes: "a\r\nb\r" gives "a" and "b\r".
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> log_args(std::uint32_t limit) {
  // %x1f prints the 0x1F separator, and %s is a one-line subject, so each commit takes exactly one
  // line.
  return {"log", "-n" + std::to_string(limit), "--pretty=format:%h%x1f%s%x1f%an%x1f%ar"};
}

GitLogEntry parse_log_line(std::string_view line) {
  std::string* fields[4];
  GitLogEntry entry;
  // Same order as the placeholders in log_args; changing one means changing both.
  fields[0] = &entry.hash, fields[1] = &entry.subject, fields[2] = &entry.author, fields[3] = &entry.rel_date;
  for (auto* field : fields) {
    auto end = line.find('\x1f');
    *field = std::string(line.substr(0, end));
    // Leaves the remaining fields empty: a line with one separator fills just hash and subject.
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  return entry;
}

std::vector<GitLogEntry> parse_log(std::string_view output) {
  std::vector<GitLogEntry> entries;
  for (auto line : split_lines(output)) entries.push_back(parse_log_line(line));
  return entries;
}

std::vector<std::string> parse_branch_list(std::string_view output) {
  std::vector<std::string> names;
  for (auto line : split_lines(output)) {
    auto name = text::trim_white(line);
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

ordered_json to_json(const GitLogEntry& entry) {
  return ordered_json{{"hash", entry.hash}, {"subject", entry.subject}, {"author", entry.author}, {"rel_date", entry.rel_date}};
}

ordered_json to_json(const std::vector<GitLogEntry>& entries) {
  // Starts as an array so that no entries give [] rather than null.
  ordered_json list = ordered_json::array();
  for (const auto& entry : entries) list.push_back(to_json(entry));
  return list;
}

ordered_json to_json(const GitBranches& branches) {
  return ordered_json{{"current", branches.current ? ordered_json(*branches.current) : ordered_json(nullptr)},
          {"branches", branches.branches}};
}

}  // namespace zarn::git
