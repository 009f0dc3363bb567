// The deep-link plugin's rule for a command line: a launch counts as a link
// only when it carries exactly one argument after the program path and that
// argument is a URL of one of the configured schemes ("zarn"). The link is
// recorded as the current one and announced as "deep-link://new-url" with a
// one-element list. Applied to the first launch and to every hand-over.
#pragma once
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/EventBus.hpp"
#include "framework/core/Json.hpp"

namespace zarn::framework {

inline constexpr const char* kNewUrlEvent = "deep-link://new-url";

// The link a command line carries under the rule above, else none.
std::optional<std::string> deep_link_from_argv(std::span<const std::string> argv,
                                               std::span<const std::string_view> schemes);

// `argv` without the arguments that are links of the schemes: what a restart
// runs again, so a program first started by a link is not handed it twice.
std::vector<std::string> without_deep_links(std::vector<std::string> argv, std::span<const std::string_view> schemes);

class DeepLinks {
 public:
  DeepLinks(std::span<const std::string_view> schemes, EventBus& events);

  // Applies the rule; when a link is found it becomes current and the event
  // is emitted. Returns whether a link was found.
  bool handle_argv(std::span<const std::string> argv);
  // The current links as the page reads them: [url], or null before any.
  json current() const;

 private:
  std::vector<std::string_view> schemes_;
  EventBus& events_;
  mutable std::mutex mutex_;
  std::optional<std::string> current_;
};

}  // namespace zarn::framework
