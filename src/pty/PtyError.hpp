// The one error of every terminal command (see SessionError).
#pragma once
#include "framework/core/SessionError.hpp"

namespace zarn::pty {

struct PtySubject {
  static constexpr std::string_view kName = "pty";
};
using PtyError = SessionError<PtySubject>;

}  // namespace zarn::pty
