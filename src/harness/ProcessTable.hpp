// A sample of every process on the machine, read from /proc: its pid, its
// parent and one lower-case line of its name and arguments, the form the
// agent detection matches against.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::harness {

struct ProcessRecord {
  std::uint32_t pid = 0;
  std::optional<std::uint32_t> parent;  // none for the roots (parent pid 0)
  std::string line;                     // name, then " " and each argument; lower case
};

struct StatFields {
  std::string name;
  char state = 0;
  std::uint32_t parent = 0;
};

// The fields of a /proc/<pid>/stat text. The name sits between the first "("
// and the LAST ")": a program may call itself anything, ")" and blanks included.
std::optional<StatFields> parse_stat(std::string_view stat);

// `name` followed by each NUL-separated argument of `cmdline`, one blank
// before each, invalid UTF-8 replaced and ASCII letters in lower case (the
// words matched are all ASCII).
std::string command_line_text(std::string_view name, std::string_view cmdline);

// Every live process under `proc` (zombies count as ended and are left out).
// Processes that end while being read are skipped; the order is the folder's.
std::vector<ProcessRecord> read_process_table(const std::filesystem::path& proc = "/proc");

}  // namespace zarn::harness
