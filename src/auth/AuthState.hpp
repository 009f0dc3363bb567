// The managed record of the sign-in: at most one pending attempt, kept from
// `auth_login` until a callback takes it, a later login replaces it or
// sign-out drops it. The mutex is held only to put, take or drop it.
#pragma once
#include <mutex>
#include <optional>
#include <string>

namespace zarn::auth {

struct PendingLogin {
  std::string code_verifier;  // 43 characters
  std::string state;          // 22 characters
};

class AuthState {
 public:
  void replace(PendingLogin login);
  // Takes the pending attempt out, leaving none.
  std::optional<PendingLogin> take();
  void clear();
  bool has_pending() const;

 private:
  mutable std::mutex mutex_;
  std::optional<PendingLogin> pending_;
};

}  // namespace zarn::auth
