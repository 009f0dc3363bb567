// The main view composites only what changed between two frames. The engine
// redraws the whole window on every frame by default; on a machine without a
// GPU that is the software rasteriser filling every pixel again for a cursor
// blink or a gauge update. The engine's damage tracking (its own feature,
// off by default) limits each frame to the regions that changed.
#pragma once
#include <webkit2/webkit2.h>

namespace zarn::framework {

// Turns on the engine features that make `view` composite only its damaged
// regions; an engine without them is left as it is. Returns how many of
// them it turned on.
int composite_only_damage(WebKitWebView* view);

}  // namespace zarn::framework
