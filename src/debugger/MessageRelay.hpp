// The per-session thread routines that turn an adapter's output into events
// for the page: the message reader ("debug:{id}:message" per well-formed
// frame, then exactly one "debug:{id}:exit") and the forwarders of its
// diagnostic output ("debug:{id}:stderr", one per chunk read).
#pragma once
#include <memory>
#include <string>

#include "debugger/AdapterOutput.hpp"
#include "debugger/DebugSession.hpp"
#include "debugger/FrameParser.hpp"
#include "framework/core/AppHandle.hpp"

namespace zarn::debugger {

// Runs until the source ends or a read fails; then removes the session from
// `sessions` (without killing the adapter) and emits the exit event.
void read_messages(AppHandle& app, const std::string& id, std::shared_ptr<SessionMap> sessions, AdapterOutput source,
                   FrameLimits limits = {});

// Runs until the pipe ends or a read fails. Each chunk is turned into text on
// its own, invalid UTF-8 becoming U+FFFD.
void forward_output(AppHandle& app, const std::string& id, AdapterOutput pipe);

}  // namespace zarn::debugger
