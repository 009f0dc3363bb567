// The one error of the debug adapter bridge (see SessionError).
#pragma once
#include "framework/core/SessionError.hpp"

namespace zarn::debugger {

struct DebugSubject {
  static constexpr std::string_view kName = "debug session";
};
using DebuggerError = SessionError<DebugSubject>;

// The system's text for an errno as an io error, as every other io error spells it.
DebuggerError io_errno_error(int error);

}  // namespace zarn::debugger
