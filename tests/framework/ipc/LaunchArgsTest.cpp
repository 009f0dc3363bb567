// The automation switch belongs to the test-mode build only: there it is
// taken out of the argument list, anywhere else it is just an argument.
#include <gtest/gtest.h>

#include "framework/ipc/LaunchArgs.hpp"

namespace zarn::framework {
namespace {

TEST(LaunchArgs, AutomationSwitchOnlyInTheTestModeBuild) {
  struct Row {
    const char* what;
    std::vector<std::string> argv;
    bool honour;
    std::vector<std::string> kept;
    bool automation;
  } rows[] = {
      {"test build, switch first", {"zarn", "--automation", "zarn://a"}, true, {"zarn", "zarn://a"}, true},
      {"test build, given twice", {"zarn", "--automation", "--automation"}, true, {"zarn"}, true},
      {"test build, no switch", {"zarn", "zarn://a"}, true, {"zarn", "zarn://a"}, false},
      {"normal build keeps it as an argument", {"zarn", "--automation"}, false, {"zarn", "--automation"}, false},
      {"the program path is never the switch", {"--automation"}, true, {"--automation"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto split = split_launch_args(row.argv, row.honour);
    EXPECT_EQ(split.argv, row.kept);
    EXPECT_EQ(split.automation, row.automation);
  }
}

TEST(LaunchArgs, ReadsThisProcessesArguments) {
  auto argv = own_arguments();
  ASSERT_FALSE(argv.empty());
  EXPECT_NE(argv[0].find("framework_test"), std::string::npos) << argv[0];
}

}  // namespace
}  // namespace zarn::framework
