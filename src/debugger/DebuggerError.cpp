/*
 * Builds the bridge's io error from the errno of a failed call.
 */
#include "debugger/DebuggerError.hpp"

#include "base/process/OsError.hpp"

namespace zarn::debugger {

DebuggerError io_errno_error(int error) { return DebuggerError::io(process::os_error_text(error)); }

}  // namespace zarn::debugger
