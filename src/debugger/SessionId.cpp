/*
 * Draws a random UUID and returns its text form.
 */
#include "debugger/SessionId.hpp"

#include <uuid/uuid.h>

namespace zarn::debugger {

std::string new_session_id() {
  uuid_t bytes;
  ::uuid_generate_random(bytes);
  // 36 characters and the closing null.
  char text[37];
  ::uuid_unparse_lower(bytes, text);
  return text;
}

}  // namespace zarn::debugger
