// Whether the web view's content can draw on a GPU. The web engine's GL runs
// on the machine's DRM render node when it has one it may open; without one
// (a headless or virtual display, no permission on the node) or when the
// environment sends Mesa to its software rasteriser, every WebGL context is
// drawn in software on the CPU. The page draws its terminals by this.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarn::diagnostics {

struct RenderNode {
  std::string name;    // "renderD128"
  std::string driver;  // the kernel driver's name, "i915"; empty when unknown
};

// The render nodes under `drm_class` (sysfs' /sys/class/drm) that the
// program may open in `dev_dri` (/dev/dri), with their drivers.
std::vector<RenderNode> usable_render_nodes(const std::filesystem::path& drm_class = "/sys/class/drm",
                                            const std::filesystem::path& dev_dri = "/dev/dri");

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// The process environment.
std::optional<std::string> process_environment(const std::string& name);

// True when one of `nodes` belongs to a GPU (not a virtual driver with no
// GPU behind it) and the environment does not force Mesa's software rasteriser.
bool gpu_for_web_content(const std::vector<RenderNode>& nodes, const EnvironmentLookup& environment);

// The variable that turns the web engine's DMA-BUF renderer off.
inline constexpr const char* kDmabufRendererSwitch = "WEBKIT_DISABLE_DMABUF_RENDERER";

// Whether the program turns the web engine's DMA-BUF renderer off: when web
// content has no GPU and the user has not set the switch either way. That
// renderer hands every frame to the window through GL, which without a GPU
// is Mesa's software rasteriser, partly on the window's main thread: there
// it delayed terminal output and keys by up to seconds under load, where the
// engine's own drawing without it kept them within tens of milliseconds.
bool turn_off_dmabuf_renderer(const std::vector<RenderNode>& nodes, const EnvironmentLookup& environment);

}  // namespace zarn::diagnostics
