/*
 * Guards one optional login with a mutex, locked in every method, so two racing callbacks cannot
 * both take the same attempt.
 */
#include "auth/AuthState.hpp"

namespace zarn::auth {

void AuthState::replace(PendingLogin login) {
  std::lock_guard lock(mutex_);
  pending_ = std::move(login);
}

std::optional<PendingLogin> AuthState::take() {
  std::lock_guard lock(mutex_);
  auto out = std::move(pending_);
  // A moved-from optional still holds a value.
  pending_.reset();
  return out;
}

void AuthState::clear() {
  std::lock_guard lock(mutex_);
  pending_.reset();
}

bool AuthState::has_pending() const {
  std::lock_guard lock(mutex_);
  return pending_.has_value();
}

}  // namespace zarn::auth
