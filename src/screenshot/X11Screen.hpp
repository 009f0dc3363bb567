// Monitors and pixels of an X11 display: RandR monitors (falling back to
// active CRTCs, then the whole root window), pixels through the shared-memory
// extension when the server is local and plain GetImage otherwise.
#pragma once
#include <expected>
#include <memory>
#include <string>

#include "screenshot/ScreenSource.hpp"

namespace zarn::screenshot {

enum class PixelTransfer { Automatic, SharedMemory, GetImage };

// `display` empty: the DISPLAY variable.
std::expected<std::unique_ptr<ScreenSource>, std::string> open_x11_screen(
    const std::string& display = {}, PixelTransfer transfer = PixelTransfer::Automatic);

}  // namespace zarn::screenshot
