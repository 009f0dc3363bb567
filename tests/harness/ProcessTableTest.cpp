// Reading the process table: the stat line's fields, the matched line of a
// process, and a sample of real processes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "harness/ProcessTable.hpp"
#include "base/process/Process.hpp"
#include "support/ProcFs.hpp"

namespace zarn::harness {
namespace {

// The name may itself hold parentheses, so it runs from the first opening one to the last closing
// one. For "9 (a) b (c) ) R 1 9 9 0" that gives "a) b (c) ", then state R and parent 1; stopping
// at the first closing one would read b as the state.
TEST(ProcessTable, StatFieldsAreReadAfterTheLastParenthesis) {
  struct Row {
    const char* why;
    std::string stat;
    std::optional<StatFields> expected;
  } rows[] = {
      {"a plain name", "42 (bash) S 7 42 42 34816", StatFields{"bash", 'S', 7}},
      {"blanks and parentheses in the name", "9 (a) b (c) ) R 1 9 9 0", StatFields{"a) b (c) ", 'R', 1}},
      {"an empty name, parent 0", "1 () S 0 1 1", StatFields{"", 'S', 0}},
      {"a zombie", "77 (sh) Z 3 0", StatFields{"sh", 'Z', 3}},
      {"no closing parenthesis", "5 (bash S 1 5", std::nullopt},
      {"nothing after the name", "5 (bash)", std::nullopt},
      {"a parent that is not a number", "5 (bash) S x1 5", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto fields = parse_stat(row.stat);
    ASSERT_EQ(fields.has_value(), row.expected.has_value());
    // Rows that expect a failure end here, before the empty optional would be dereferenced.
    if (!fields) continue;
    EXPECT_EQ(fields->name, row.expected->name);
    EXPECT_EQ(fields->state, row.expected->state);
    EXPECT_EQ(fields->parent, row.expected->parent);
  }
}

TEST(ProcessTable, TheLineIsTheNameThenEachArgumentInLowerCase) {
  using namespace std::string_literals;
  struct Row {
    const char* why;
    std::string name;
    // The s suffix on the rows keeps the NUL bytes; a plain literal would end at the first one. In
    // "a\0\0b\0" the arguments are a, an empty one and b, each preceded by one blank after the
    // name, hence two blanks before the b.
    std::string cmdline;
    std::string expected;
  } rows[] = {
      {"arguments end with NUL", "Node", "node\0/Opt/Claude-Code/cli.js\0--X\0"s, "node node /opt/claude-code/cli.js --x"},
      {"a last argument without NUL", "sh", "sh\0-c\0echo Hi"s, "sh sh -c echo hi"},
      {"an empty argument keeps its blank", "a", "a\0\0b\0"s, "a a  b"},
      {"no command line (kernel threads)", "kthreadd", "", "kthreadd"},
      {"invalid UTF-8 is replaced", "p\xff", "\xc3\0"s, "p\xEF\xBF\xBD \xEF\xBF\xBD"},
      {"non-ASCII letters are kept", "ÄB", "", "Äb"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(command_line_text(row.name, row.cmdline), row.expected);
  }
}

TEST(ProcessTable, ASampleHoldsLiveProcessesAndDropsZombies) {
  process::SpawnOptions options;
  options.argv = {"/bin/sh", "-c", "exit 0"};
  auto ended = process::spawn(options);  // left unreaped for now: a zombie once it exits
  ASSERT_TRUE(ended.has_value());
  // Without this wait the sample could catch the child still running, and its absence below would
  // fail by chance.
  ASSERT_TRUE(testing::eventually([&] { return testing::process_state(ended->pid()) == 'Z'; }));

  auto table = read_process_table();
  auto find = [&](std::uint32_t pid) { return std::ranges::find(table, pid, &ProcessRecord::pid); };
  auto self = find(::getpid());
  ASSERT_NE(self, table.end());
  EXPECT_EQ(self->parent, static_cast<std::uint32_t>(::getppid()));
  // Ties the test to its binary's name: the line begins with the process name, here harness_test,
  // followed by a blank and the first argument.
  EXPECT_TRUE(self->line.starts_with("harness_test ")) << self->line;
  EXPECT_EQ(find(ended->pid()), table.end()) << "an ended child waiting to be reaped is not running";
  auto init = find(1);
  ASSERT_NE(init, table.end());
  // parse_stat reports a parent of 0 as the number 0; the table turns it into no parent.
  EXPECT_EQ(init->parent, std::nullopt) << "pid 1 has no parent";
  // Reaping comes after the sample, since a child already reaped would be missing from the table
  // whether or not zombies are dropped.
  ended->wait();
}

TEST(ProcessTable, AMissingFolderGivesAnEmptySample) {
  EXPECT_TRUE(read_process_table("/nonexistent-proc").empty());
}

}  // namespace
}  // namespace zarn::harness
