/*
 * Registers the updater commands on the router and moves their backend work off the calling
 * thread. The shared helper reads the arguments, queues a blocking task and returns no reply; the
 * task later settles the call through its resolver. The commands differ in their name, the
 * arguments they want and the step they hand over, which yields a JSON value or an error text.
 */
#include "framework/ipc/UpdaterCommands.hpp"

namespace zarn::framework {

namespace {

using Step = std::function<std::expected<json, std::string>(UpdaterBackend&, std::uint64_t rid, ChannelPtr events)>;

// The handler holds `app` by reference, so `app` must outlive the registered commands; `backend`
// and `step` are copied into the task.
void add(CallRouter& router, AppHandle& app, const std::shared_ptr<UpdaterBackend>& backend, const char* name,
         bool wants_rid, bool wants_channel, Step step) {
  router.add_plugin_command(std::string("plugin:updater|") + name,
                            [&app, backend, wants_rid, wants_channel, step](PluginCall& call) -> std::optional<Reply> {
                              // Read before the task is queued, since the task does not capture
                              // `call`; a command without a rid passes 0.
                              std::uint64_t rid = wants_rid ? call.args.byte_count("rid") : 0;
                              ChannelPtr events = wants_channel ? call.args.channel("onEvent") : nullptr;
                              app.runtime().spawn_blocking([backend, step, rid, events, resolver = call.invoke.resolver] {
                                auto answer = step(*backend, rid, events);
                                if (answer) resolver->resolve(std::move(*answer));
                                else resolver->reject(std::move(answer.error()));
                              });
                              return std::nullopt;
                            });
}

// A null channel drops the event, so a step can pass this on without a check.
std::function<void(const json&)> sender(ChannelPtr events) {
  return [events](const json& event) {
    if (events) events->send(event.dump());
  };
}

std::expected<json, std::string> done(std::expected<void, std::string> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return json(nullptr);
}

}  // namespace

void add_updater_commands(CallRouter& router, AppHandle& app, std::shared_ptr<UpdaterBackend> backend) {
  add(router, app, backend, "check", false, false, [](UpdaterBackend& b, std::uint64_t, ChannelPtr) { return b.check(); });
  add(router, app, backend, "download", true, true,
      [](UpdaterBackend& b, std::uint64_t rid, ChannelPtr events) { return done(b.download(rid, sender(events))); });
  add(router, app, backend, "install", true, false,
      [](UpdaterBackend& b, std::uint64_t rid, ChannelPtr) { return done(b.install(rid)); });
  add(router, app, backend, "download_and_install", true, true, [](UpdaterBackend& b, std::uint64_t rid, ChannelPtr events) {
    auto downloaded = b.download(rid, sender(events));
    // A failed download ends the command with its error; install is not tried.
    if (!downloaded) return done(downloaded);
    return done(b.install(rid));
  });
}

}  // namespace zarn::framework
