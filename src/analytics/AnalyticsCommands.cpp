// The analytics command group: `track_event`. It always answers null once
// the attempt is over; only a missing or malformed argument is refused. It
// runs on the blocking pool because the request waits up to its time limit.
#include "analytics/AnalyticsCommands.hpp"
#include "analytics/Analytics.hpp"
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

namespace {

Reply track_event(CommandCall& call) {
  auto name = call.text("name");
  auto params = call.optional_value("params");
  try {
    call.state<analytics::Analytics>("analytics")->track(name, params);
  } catch (...) {
    // An event that fails is lost; the interface never hears of it.
  }
  return nullptr;
}

const CommandSpec kAnalyticsCommands[] = {
    {"track_event", CommandMode::AsyncBlocking, track_event},
};

}  // namespace

CommandGroup analytics_commands() { return kAnalyticsCommands; }

}  // namespace zarn
