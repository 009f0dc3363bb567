/*
 * Turns git's NUL-separated status output into a GitStatus and that into JSON. The output is first
 * cut into records; the "## " record fills in branch, upstream and counts, and each other usable
 * record becomes a file entry. A rename or copy uses up two records, so the main loop moves its
 * index forward inside the body.
 */
#include "git/GitStatusParser.hpp"

#include <algorithm>

#include "base/text/Utf8Text.hpp"

namespace zarn::git {

namespace {

std::vector<std::string_view> split_records(std::string_view output) {
  std::vector<std::string_view> records;
  while (!output.empty()) {
    auto end = output.find('\0');
    // The views point into `output`. A final NUL adds no empty record, since nothing is left after
    // it.
    records.push_back(output.substr(0, end));
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return records;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool names_a_source(std::string_view column) { return column == "R" || column == "C"; }

}  // namespace

// "+12" gives 12, while "12a" and "4294967296" give 0.
std::uint32_t parse_count(std::string_view text) {
  text = text::trim_white(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so `value` is at most 4294967295 before the next step and the
    // 64-bit product cannot overflow.
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

// For "main...origin/main [ahead 2, behind 1]" the head is "main...origin/main" and the tracking
// part "ahead 2, behind 1", giving branch "main", upstream "origin/main", ahead 2 and behind 1.
// Without "..." the whole head is the branch and upstream stays unset.
void parse_status_header(std::string_view rest, GitStatus& status) {
  std::string_view head = rest;
  std::optional<std::string_view> tracking;
  if (auto open = rest.find(" ["); open != std::string_view::npos) {
    head = rest.substr(0, open);
    auto part = rest.substr(open + 2);
    while (!part.empty() && part.back() == ']') part.remove_suffix(1);
    tracking = part;
  }
  if (auto dots = head.find("..."); dots != std::string_view::npos) {
    status.branch = std::string(head.substr(0, dots));
    status.upstream = std::string(head.substr(dots + 3));
  } else {
    status.branch = std::string(head);
  }
  if (!tracking) return;
  std::string_view pieces = *tracking;
  while (true) {
    auto comma = pieces.find(", ");
    auto piece = pieces.substr(0, comma);
    // Other pieces, such as "gone", match neither prefix and leave the counts as they were.
    if (starts_with(piece, "ahead ")) status.ahead = parse_count(piece.substr(6));
    else if (starts_with(piece, "behind ")) status.behind = parse_count(piece.substr(7));
    if (comma == std::string_view::npos) break;
    pieces.remove_prefix(comma + 2);
  }
}

GitStatus parse_git_status(std::string_view output) {
  GitStatus status;
  auto records = split_records(output);
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto record = records[i];
    // Too short for two columns and a space; this also skips empty records.
    if (record.size() < 3) continue;
    if (starts_with(record, "## ")) {
      parse_status_header(record.substr(3), status);
      continue;
    }
    // Columns are characters, not bytes, so a stray multi-byte character
    // cannot be cut in half.
    std::size_t first = text::code_point_length(record, 0);
    std::size_t second = first < record.size() ? text::code_point_length(record, first) : 0;
    // In " M a.txt" both columns are one byte, so `rest` is 2; stepping over the space makes it 3,
    // where the path starts.
    std::size_t rest = first + second;
    if (rest < record.size()) rest += text::code_point_length(record, rest);
    // The min keeps substr from throwing should `rest` lie past the end.
    GitStatusEntry entry{std::string(record.substr(0, first)), std::string(record.substr(first, second)),
                         std::string(record.substr(std::min(rest, record.size()))), std::nullopt};
    // A rename or copy is followed by a record holding its source path.
    if ((names_a_source(entry.index) || names_a_source(entry.worktree)) && ++i < records.size())
      entry.from = std::string(records[i]);
    status.files.push_back(std::move(entry));
  }
  return status;
}

ordered_json to_json(const GitStatus& status) {
  ordered_json files = ordered_json::array();
  for (const auto& entry : status.files) {
    ordered_json file = {{"index", entry.index}, {"worktree", entry.worktree}, {"path", entry.path}};
    // The key is present only for entries with a source path.
    if (entry.from) file["from"] = *entry.from;
    files.push_back(std::move(file));
  }
  return ordered_json{{"branch", status.branch ? ordered_json(*status.branch) : ordered_json(nullptr)},
          {"upstream", status.upstream ? ordered_json(*status.upstream) : ordered_json(nullptr)},
          {"ahead", status.ahead},
          {"behind", status.behind},
          {"files", std::move(files)}};
}

}  // namespace zarn::git
