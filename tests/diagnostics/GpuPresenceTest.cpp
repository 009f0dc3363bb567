// Whether web content has a GPU, from a sysfs and /dev/dri laid out in a
// temporary folder the way the kernel lays them out, and an environment.
#include <gtest/gtest.h>

#include <map>

#include "diagnostics/GpuPresence.hpp"
#include "support/ProcFs.hpp"

namespace zarn::diagnostics {
namespace {

namespace fs = std::filesystem;
using Environment = std::map<std::string, std::string>;

// Each instance has a temporary folder of its own, so nodes laid out for one test are not seen by
// another.
struct Machine {
  testing::TempDir dir;
  fs::path drm() const { return dir.path() / "sys/class/drm"; }
  fs::path dev() const { return dir.path() / "dev/dri"; }

  Machine() {
    fs::create_directories(drm());
    fs::create_directories(dev());
    fs::create_directories(dir.path() / "sys/bus/pci/drivers");
  }
  // A node as sysfs shows it (class/drm/<name> a link to the node under its
  // device, whose "device" link leads to the device and its "driver" link
  // to the driver; "" for none), and in /dev/dri when `openable`.
  void node(const std::string& name, const std::string& driver, bool openable = true) const {
    // The device folder is named after the node, so two nodes with the same driver, such as
    // renderD128 and card0 on i915, do not collide over their links.
    auto device = dir.path() / "sys/devices/pci0000:00" / ("device-of-" + name);
    auto under_device = device / "drm" / name;
    fs::create_directories(under_device);
    // For an empty name the link is left out altogether, not left dangling.
    if (!driver.empty()) {
      fs::create_directories(dir.path() / "sys/bus/pci/drivers" / driver);
      fs::create_directory_symlink(dir.path() / "sys/bus/pci/drivers" / driver, device / "driver");
    }
    // The folders above had to come first, since making a link fails when its parent is missing.
    // Followed in turn, drm/renderD128 leads to the node, its "device" to the device, and "driver"
    // there to drivers/i915, whose last part is the driver's name.
    fs::create_directory_symlink(device, under_device / "device");
    fs::create_directory_symlink(under_device, drm() / name);
    // This is an ordinary empty file, so code that insisted on a character device would find no
    // node in these tests.
    if (openable) dir.write("dev/dri/" + name, "");
  }
};

EnvironmentLookup lookup(const Environment& environment) {
  // The map is captured by copy, so the function returned can outlive the argument, which is often
  // a temporary.
  return [environment](const std::string& name) -> std::optional<std::string> {
    auto found = environment.find(name);
    // A variable that is not set gives no value and one set to nothing gives an empty string; the
    // switch test below depends on that difference. The explicit optional gives both branches a
    // common type.
    return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
}

// The nodes are made out of order, and the result must be sorted by name. renderD130 drops out
// because it has no file in /dev/dri, card0 because it is no render node, while renderD131 stays
// with an empty driver.
TEST(GpuPresence, RenderNodesAreTheOpenableOnesWithTheirDrivers) {
  Machine machine;
  machine.node("renderD129", "amdgpu");
  machine.node("renderD128", "i915");
  machine.node("renderD130", "nouveau", false);
  machine.node("card0", "i915");
  machine.node("renderD131", "");
  auto nodes = usable_render_nodes(machine.drm(), machine.dev());
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& node : nodes) seen.emplace_back(node.name, node.driver);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"renderD128", "i915"}, {"renderD129", "amdgpu"}, {"renderD131", ""}}));
}

// A folder that does not exist must give an empty list and not throw.
TEST(GpuPresence, NoDrmAtAllIsNoNode) {
  testing::TempDir dir;
  EXPECT_TRUE(usable_render_nodes(dir.path() / "missing", dir.path() / "dev").empty());
}

TEST(GpuPresence, AGpuOnlyWithARealDriverAndNoSoftwareEnvironment) {
  struct Case {
    const char* name;
    std::vector<RenderNode> nodes;
    Environment environment;
    bool gpu;
  };
  // One node with a driver other than vgem or vkms is enough, so vgem beside i915 counts as a GPU,
  // and so does a driver that cannot be read. A request for software drawing overrides even a real
  // GPU, but LIBGL_ALWAYS_SOFTWARE set to 0 or to nothing is no such request.
  const std::vector<Case> cases = {
      {"no render node (a headless or virtual display)", {}, {}, false},
      {"an Intel GPU", {{"renderD128", "i915"}}, {}, true},
      {"an AMD GPU", {{"renderD128", "amdgpu"}}, {}, true},
      {"NVIDIA's own driver", {{"renderD128", "nvidia"}}, {}, true},
      {"a VM's accelerated virtio GPU", {{"renderD128", "virtio_gpu"}}, {}, true},
      {"only a virtual GEM node", {{"renderD128", "vgem"}}, {}, false},
      {"only a virtual KMS node", {{"renderD128", "vkms"}}, {}, false},
      {"a virtual node beside a GPU", {{"renderD128", "vgem"}, {"renderD129", "i915"}}, {}, true},
      {"a node whose driver cannot be read", {{"renderD128", ""}}, {}, true},
      {"Mesa told to draw in software", {{"renderD128", "i915"}}, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, false},
      {"LIBGL_ALWAYS_SOFTWARE=true", {{"renderD128", "i915"}}, {{"LIBGL_ALWAYS_SOFTWARE", "true"}}, false},
      {"LIBGL_ALWAYS_SOFTWARE=0 is off", {{"renderD128", "i915"}}, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, true},
      {"LIBGL_ALWAYS_SOFTWARE empty is off", {{"renderD128", "i915"}}, {{"LIBGL_ALWAYS_SOFTWARE", ""}}, true},
      {"Gallium's llvmpipe asked for", {{"renderD128", "i915"}}, {{"GALLIUM_DRIVER", "llvmpipe"}}, false},
      {"Gallium's softpipe asked for", {{"renderD128", "amdgpu"}}, {{"GALLIUM_DRIVER", "softpipe"}}, false},
      {"a hardware Gallium driver asked for", {{"renderD128", "amdgpu"}}, {{"GALLIUM_DRIVER", "radeonsi"}}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gpu_for_web_content(c.nodes, lookup(c.environment)), c.gpu) << c.name;
  }
}

TEST(GpuPresence, TheDmabufRendererGoesOffOnlyWithoutAGpuAndWithoutTheUsersChoice) {
  struct Case {
    const char* name;
    std::vector<RenderNode> nodes;
    Environment environment;
    bool off;
  };
  // The switch counts as the user's choice as soon as it is set, whatever its value: "1", "0" and
  // empty all expect false, although without it the same lack of nodes gives true. An empty
  // LIBGL_ALWAYS_SOFTWARE, by contrast, counts as not set.
  const std::vector<Case> cases = {
      {"no render node", {}, {}, true},
      {"only a virtual GEM node", {{"renderD128", "vgem"}}, {}, true},
      {"a GPU drawn in software", {{"renderD128", "i915"}}, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, true},
      {"a GPU", {{"renderD128", "i915"}}, {}, false},
      {"no GPU, the user turned it off", {}, {{kDmabufRendererSwitch, "1"}}, false},
      {"no GPU, the user keeps it on", {}, {{kDmabufRendererSwitch, "0"}}, false},
      {"no GPU, the switch set empty", {}, {{kDmabufRendererSwitch, ""}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(turn_off_dmabuf_renderer(c.nodes, lookup(c.environment)), c.off) << c.name;
  }
}

}  // namespace
}  // namespace zarn::diagnostics
