// Loading the GPU library: the real machine has none, and stand-ins built
// next to this test cover a working GPU and each way loading can fail.
#include <gtest/gtest.h>

#include <string>

#include "shell/NvmlLibrary.hpp"

namespace {

TEST(NvmlLibrary, UnavailableOnThisMachineWithTheLoadersReasons) {
  auto loaded = zarn::NvmlLibrary::load();
  ASSERT_FALSE(loaded.has_value()) << "an NVIDIA library is installed; this case needs a machine without one";
  // Both names were tried, the versioned one first.
  auto first = loaded.error().find("libnvidia-ml.so.1");
  auto second = loaded.error().find("libnvidia-ml.so:");
  EXPECT_NE(first, std::string::npos) << loaded.error();
  EXPECT_NE(second, std::string::npos) << loaded.error();
  EXPECT_LT(first, second) << loaded.error();
}

TEST(NvmlLibrary, StandIns) {
  struct Row {
    const char* why;
    std::string path;
    std::string error;  // empty when loading must succeed
    std::optional<unsigned> utilization;
  };
  const Row rows[] = {
      {"a working GPU reports device 0's utilisation", FAKE_NVML_WORKING, "", 37u},
      {"no device 0 gives no figure, and loading still succeeds", FAKE_NVML_NO_DEVICE, "", std::nullopt},
      {"an initialisation refused is an error", FAKE_NVML_INIT_REFUSED, "nvmlInit_v2 failed with code 9", {}},
      {"a missing call is an error", FAKE_NVML_INCOMPLETE, "missing symbol nvmlDeviceGetUtilizationRates", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    std::string_view names[] = {"libzarn-no-such-gpu-library.so", row.path};
    auto loaded = zarn::NvmlLibrary::load(names);
    if (!row.error.empty()) {
      ASSERT_FALSE(loaded.has_value());
      EXPECT_EQ(loaded.error(), row.error);
      continue;
    }
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ((*loaded)->gpu_utilization(), row.utilization);
  }
}

}  // namespace
