/*
 * Picks a link out of a launch's arguments, keeps the latest one under a mutex and announces it on
 * the event bus. The two free functions do the matching without any state.
 */
#include "framework/ipc/DeepLinks.hpp"

#include <algorithm>

#include "base/url/AbsoluteUrl.hpp"

namespace zarn::framework {

std::optional<std::string> deep_link_from_argv(std::span<const std::string> argv,
                                               std::span<const std::string_view> schemes) {
  if (argv.size() != 2) return std::nullopt;
  // Recorded trimmed and with the scheme in lower case, otherwise as given.
  auto url = url::parse_absolute_url(argv[1]);
  if (!url) return std::nullopt;
  if (std::find(schemes.begin(), schemes.end(), url->scheme) == schemes.end()) return std::nullopt;
  return std::move(url->text);
}

std::vector<std::string> without_deep_links(std::vector<std::string> argv, std::span<const std::string_view> schemes) {
  // An empty list has no program path to step over, and begin() + 1 below would be out of range.
  if (argv.empty()) return argv;
  auto is_link = [&](const std::string& arg) {
    auto url = url::parse_absolute_url(arg);
    return url && std::find(schemes.begin(), schemes.end(), url->scheme) != schemes.end();
  };
  argv.erase(std::remove_if(argv.begin() + 1, argv.end(), is_link), argv.end());
  return argv;
}

// Copies the views but not their characters, so the scheme names must outlive this object.
DeepLinks::DeepLinks(std::span<const std::string_view> schemes, EventBus& events)
    : schemes_(schemes.begin(), schemes.end()), events_(events) {}

bool DeepLinks::handle_argv(std::span<const std::string> argv) {
  auto link = deep_link_from_argv(argv, schemes_);
  if (!link) return false;
  {
    std::lock_guard lock(mutex_);
    current_ = *link;
  }
  // Emitted after the lock is released and the link stored, so a listener that calls current()
  // gets the new link and does not deadlock.
  events_.emit(kNewUrlEvent, json::array({*link}));
  return true;
}

json DeepLinks::current() const {
  std::lock_guard lock(mutex_);
  if (!current_) return nullptr;
  return json::array({*current_});
}

}  // namespace zarn::framework
