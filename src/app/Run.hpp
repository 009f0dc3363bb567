// The program's start: configures the framework's application, builds it
// from the compiled-in context and hands the main thread to its event loop.
#pragma once

namespace zarn {

// Never returns: the process ends when the event loop ends.
[[noreturn]] void run();

}  // namespace zarn
