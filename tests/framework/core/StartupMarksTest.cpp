// The start-up marks: a line only when the environment asks for it with "1",
// only for the stages a start has, and in the form the benchmark reads.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/core/StartupMarks.hpp"

namespace zarn {
namespace {

TEST(StartupMarks, PrintOnlyWhenAskedAndOnlyKnownStages) {
  struct Case {
    const char* setting;
    const char* stage;
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {nullptr, "main-view-painted", std::nullopt},
      {"", "main-view-painted", std::nullopt},
      {"0", "main-view-painted", std::nullopt},
      {"yes", "main-view-painted", std::nullopt},
      {"1", "main-view-painted", "zarn-startup main-view-painted 1765900000123.457\n"},
      {"1", "main", "zarn-startup main 1765900000123.457\n"},
      {"1", "page-entry", "zarn-startup page-entry 1765900000123.457\n"},
      {"1", "screens-prefetched", "zarn-startup screens-prefetched 1765900000123.457\n"},
      {"1", "", std::nullopt},
      {"1", "main-view-painted\nzarn-startup main 0", std::nullopt},
      {"1", "anything else", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(startup::mark_line(c.setting, c.stage, 1765900000123.4567), c.line)
        << "setting " << (c.setting ? c.setting : "(unset)") << ", stage \"" << c.stage << "\"";
  }
}

TEST(StartupMarks, NothingOnStderrWithoutTheVariable) {
  ASSERT_EQ(std::getenv(std::string(startup::kMarksVariable).c_str()), nullptr);
  ::testing::internal::CaptureStderr();
  startup::mark("main-view-painted");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace zarn
