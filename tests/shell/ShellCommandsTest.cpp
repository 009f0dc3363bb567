// The shell's commands through the real dispatcher: the machine's load as
// the status bar reads it, the media and VR commands with nothing behind
// them, and the opener commands' refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "framework/dispatch/Dispatch.hpp"
#include "shell/ShellRecords.hpp"
#include "shell/ShellCommands.hpp"
#include "support/CallHarness.hpp"

namespace zarn {
namespace {

// Runs shell commands by name through the harness and checks the JSON or error text that comes
// back. A command finds its data in records the test has put into the app's state with manage(),
// so each test registers what its commands need before calling them. The fixture is rebuilt for
// every test, so no record carries over.
class ShellCommands : public ::testing::Test {
 protected:
  // The harness returns none for a name the table lacks, and this dereferences without a check, so
  // pass registered names only.
  testing::Answer call(const std::string& name, json args = json::object()) { return *harness.call(table, name, args); }
  testing::CallHarness harness;
  CommandTable table{{shell_commands()}};
};

// The type is asserted first because get<double>() throws on a non-number. A failed ASSERT leaves
// only this helper, so the caller goes on to its next figure.
void expect_percent(const json& value, std::string_view what) {
  ASSERT_TRUE(value.is_number()) << what << ": " << value.dump();
  double v = value.get<double>();
  EXPECT_TRUE(std::isfinite(v) && v >= 0.0 && v <= 100.0) << what << ": " << v;
}

// Both calls are made before anything is checked, which keeps the gap between the samples short.
// The null library is why gpu must be null.
TEST_F(ShellCommands, MetricsAreFinitePercentsEvenForTwoCallsWithNoTimeBetween) {
  harness.app().state().manage(std::make_shared<MetricsState>(nullptr));
  auto first = call("system_metrics");
  auto second = call("system_metrics");
  for (const auto& answer : {first, second}) {
    ASSERT_TRUE(answer.ok) << answer.error();
    expect_percent(answer.value["cpu"], "cpu");
    expect_percent(answer.value["ram"], "ram");
    EXPECT_TRUE(answer.value["gpu"].is_null());
  }
}

TEST_F(ShellCommands, MetricsReportTheFirstGpusUtilisation) {
  std::string_view names[] = {FAKE_NVML_WORKING};
  auto nvml = NvmlLibrary::load(names);
  ASSERT_TRUE(nvml) << nvml.error();
  harness.app().state().manage(std::make_shared<MetricsState>(std::move(*nvml)));
  auto answer = call("system_metrics");
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.value["gpu"], 37);
}

TEST_F(ShellCommands, MediaAndVrAnswerTheirDefaultsAndReachASenderWhenOneIsThere) {
  auto media = std::make_shared<MediaState>();
  auto vr = std::make_shared<VrState>();
  harness.app().state().manage(media);
  harness.app().state().manage(vr);
  // No sender is set yet, and the commands must still succeed with null.
  for (const char* name : {"media_play_pause", "media_next", "media_prev", "vr_refresh"}) {
    auto answer = call(name);
    ASSERT_TRUE(answer.ok) << name << ": " << answer.error();
    EXPECT_TRUE(answer.value.is_null()) << name;
  }
  std::vector<int> sent;
  // The sender returns false, yet the calls must still answer ok. The numbers pin the enum order:
  // play/pause 0, next 1, previous 2.
  media->sender = [&](MediaCommand c) { sent.push_back(static_cast<int>(c)); return false; };
  for (const char* name : {"media_play_pause", "media_next", "media_prev"}) ASSERT_TRUE(call(name).ok);
  EXPECT_EQ(sent, (std::vector<int>{0, 1, 2}));

  auto status = call("vr_status");
  ASSERT_TRUE(status.ok) << status.error();
  // Parsed objects compare by content, so member order does not matter. The vr_refresh above must
  // have left these defaults in place.
  EXPECT_EQ(status.value, json::parse(R"({"runtime_installed":false,"runtime_name":null,"runtime_path":null,
    "runtime_running":false,"loader_ok":false,"headset_live":false,"system_name":null,"last_probe_ms":null,
    "probe_error":null})"));
}

// The command is in the table but nothing was managed, so the call is dispatched and has to fail
// with an error, not crash.
TEST_F(ShellCommands, WithoutTheirRecordsTheCommandsSaySo) {
  auto answer = call("system_metrics");
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.error().find("state"), std::string::npos) << answer.error();
}

TEST_F(ShellCommands, OpenCommandsRefuseWhatTheyMayNotOpen) {
  auto link = call("open_external", {{"url", "file:///etc/passwd"}});
  EXPECT_FALSE(link.ok);
  EXPECT_EQ(link.error(), "Links of the kind \"file:\" are not opened: only http, https and mailto");
  // The path must not exist on the machine running the test, otherwise the command would get past
  // this refusal.
  auto path = call("open_path", {{"path", "/no/such/zarn/folder"}, {"shell", "bash"}});
  EXPECT_FALSE(path.ok);
  EXPECT_EQ(path.error(), "No such file or folder: /no/such/zarn/folder");
  auto wsl = call("open_path", {{"path", "/mnt/c/x"}, {"shell", "wsl"}, {"distro", "Debian"}});
  EXPECT_EQ(wsl.error(), "No such file or folder: /mnt/c/x") << "no wsl.exe here: the path is this machine's";
}

}  // namespace
}  // namespace zarn
