/*
 * Judges whether web drawing reaches a real GPU from two inputs: the DRM render nodes and the
 * environment. usable_render_nodes gathers the nodes this process may open, gpu_for_web_content
 * weighs them against the Mesa variables, and turn_off_dmabuf_renderer builds on that answer. The
 * environment comes in as a function, so the two decisions can be made for any set of values.
 */
#include "diagnostics/GpuPresence.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace zarn::diagnostics {
namespace {

// Kernel drivers that make a render node with no GPU behind it: Mesa draws
// on them in software.
constexpr std::array<std::string_view, 2> kVirtualDrivers{"vgem", "vkms"};

// Mesa's software rasterisers, by their GALLIUM_DRIVER names.
constexpr std::array<std::string_view, 4> kSoftwareGallium{"llvmpipe", "softpipe", "swr", "lavapipe"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

// Unset, empty, "0" and "false" all count as off; the match is exact, so "False" counts as on.
bool is_set(const std::optional<std::string>& value) {
  return value && !value->empty() && *value != "0" && *value != "false";
}

}  // namespace

std::vector<RenderNode> usable_render_nodes(const std::filesystem::path& drm_class,
                                            const std::filesystem::path& dev_dri) {
  std::vector<RenderNode> nodes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(drm_class, error)) {
    auto name = entry.path().filename().string();
    if (!name.starts_with("renderD")) continue;
    if (::access((dev_dri / name).c_str(), R_OK | W_OK) != 0) continue;
    std::error_code link_error;
    // The link's last component names the driver: a target ending in drivers/i915 gives "i915".
    auto driver = std::filesystem::read_symlink(entry.path() / "device/driver", link_error);
    nodes.push_back({name, link_error ? std::string() : driver.filename().string()});
  }
  // Directory order is unspecified, so sorting gives callers a repeatable list.
  std::ranges::sort(nodes, {}, &RenderNode::name);
  return nodes;
}

std::optional<std::string> process_environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

bool gpu_for_web_content(const std::vector<RenderNode>& nodes, const EnvironmentLookup& environment) {
  if (is_set(environment("LIBGL_ALWAYS_SOFTWARE"))) return false;
  if (auto gallium = environment("GALLIUM_DRIVER"); gallium && one_of(kSoftwareGallium, *gallium)) return false;
  // A node whose driver cannot be read is still one the engine would use.
  return std::ranges::any_of(nodes, [](const RenderNode& node) { return !one_of(kVirtualDrivers, node.driver); });
}

bool turn_off_dmabuf_renderer(const std::vector<RenderNode>& nodes, const EnvironmentLookup& environment) {
  // Any value counts as the user's choice here, even an empty one or "0", so is_set is not used.
  return !environment(kDmabufRendererSwitch) && !gpu_for_web_content(nodes, environment);
}

}  // namespace zarn::diagnostics
