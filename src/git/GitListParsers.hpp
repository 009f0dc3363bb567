// Reading git's line output: the unit-separated log lines and the branch list.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Json.hpp"

namespace zarn::git {

struct GitLogEntry {
  std::string hash, subject, author, rel_date;
};

struct GitBranches {
  std::optional<std::string> current;
  std::vector<std::string> branches;
};

// Lines split at "\n" with one "\r" before it removed; no line after a final
// "\n", none at all for the empty text.
std::vector<std::string_view> split_lines(std::string_view text);

// "log", "-n<limit>", and the pretty format that parse_log_line reads.
std::vector<std::string> log_args(std::uint32_t limit);

// Pieces split at 0x1F: hash, subject, author, relative date; a missing
// piece is empty, extra pieces are ignored.
GitLogEntry parse_log_line(std::string_view line);
std::vector<GitLogEntry> parse_log(std::string_view output);

// Every line trimmed at both ends, empty ones left out.
std::vector<std::string> parse_branch_list(std::string_view output);

ordered_json to_json(const GitLogEntry& entry);
ordered_json to_json(const std::vector<GitLogEntry>& entries);
ordered_json to_json(const GitBranches& branches);

}  // namespace zarn::git
