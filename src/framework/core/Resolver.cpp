/*
 * Funnels resolve, reject and the destructor into answer, where an atomic exchange lets the first
 * caller deliver and makes later ones no-ops.
 */
#include "framework/core/Resolver.hpp"

namespace zarn {

Resolver::Resolver(std::shared_ptr<MainThread> main, Deliver deliver)
    : main_(std::move(main)), deliver_(std::move(deliver)) {}

Resolver::~Resolver() {
  if (!answered_.load()) answer(false, ordered_json(drop_text_));
}

void Resolver::resolve(ordered_json value) { answer(true, std::move(value)); }

void Resolver::reject(std::string text) { answer(false, ordered_json(std::move(text))); }

void Resolver::answer(bool ok, ordered_json value) {
  if (answered_.exchange(true)) return;
  if (!deliver_) return;
  if (main_ && !main_->is_current()) {
    // The task owns the callback and value and does not capture `this`, because the resolver may
    // be gone before it runs.
    main_->post([deliver = std::move(deliver_), ok, value = std::move(value)]() mutable {
      deliver(ok, std::move(value));
    });
  } else {
    deliver_(ok, std::move(value));
  }
}

}  // namespace zarn
