/*
 * Builds the text of a terminal error from its kind and detail, such as "pty not found: 42".
 */
#include "pty/PtyError.hpp"

namespace zarn::pty {

std::string pty_error_message(const PtyError& error) {
  switch (error.kind) {
    case PtyError::Kind::NotFound: return "pty not found: " + error.detail;
    case PtyError::Kind::Io: return "io error: " + error.detail;
    case PtyError::Kind::Spawn: return "spawn error: " + error.detail;
  }
  return error.detail;
}

}  // namespace zarn::pty
