/*
 * Sets the switch when the GPU check asks for it; setenv's final 0 leaves an existing value alone.
 */
#include "app/WebRenderer.hpp"

#include <cstdlib>

#include "diagnostics/GpuPresence.hpp"

namespace zarn {

void choose_web_renderer() {
  if (diagnostics::turn_off_dmabuf_renderer(diagnostics::usable_render_nodes(), diagnostics::process_environment))
    ::setenv(diagnostics::kDmabufRendererSwitch, "1", 0);
}

}  // namespace zarn
