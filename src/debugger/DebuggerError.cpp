#include "debugger/DebuggerError.hpp"

#include "base/process/OsError.hpp"

namespace zarn::debugger {

DebuggerError DebuggerError::io_errno(int error) { return io(process::os_error_text(error)); }

std::string DebuggerError::message() const {
  switch (kind) {
    case Kind::NotFound: return "debug session not found: " + text;
    case Kind::Io: return "io error: " + text;
    case Kind::Spawn: return "spawn error: " + text;
    case Kind::Serialize: return "serialize error: " + text;
  }
  return text;
}

}  // namespace zarn::debugger
