// Reads the sign-in server's answer out of the callback link. The query is
// taken up to the fragment (a "#..." some servers append must not stick to
// the state), split at "&" and at each piece's first "="; keys are compared
// exactly as written, values are decoded.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zarn::auth {

struct CallbackParams {
  std::optional<std::string> code;
  std::optional<std::string> state;
  // Filled by both "error" and "error_description"; the one written last wins.
  std::optional<std::string> error;
};

CallbackParams parse_callback_query(std::string_view url);

}  // namespace zarn::auth
