// The web engine's renderer, chosen for the machine before the engine starts.
#pragma once

namespace zarn {

// Turns the engine's DMA-BUF renderer off on a machine whose web content has
// no GPU (see diagnostics/GpuPresence.hpp), unless the user chose. It sets
// an environment variable, so it runs first in main(), before any thread.
void choose_web_renderer();

}  // namespace zarn
