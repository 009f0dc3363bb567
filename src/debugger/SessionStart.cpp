// The blocking work of dap_start: spawn the adapter in its own process group,
// connect to it (its standard streams, or the TCP port it reports), start the
// relay threads and register the session. Any failure after the spawn kills
// the adapter's whole group and registers nothing; while the start runs, it
// is listed as starting so the exit teardown can end it too.
#include <functional>

#include "debugger/AdapterOutput.hpp"
#include "debugger/DebugSessions.hpp"
#include "debugger/LoopbackConnect.hpp"
#include "debugger/MessageRelay.hpp"
#include "debugger/PortDiscovery.hpp"
#include "base/uuid/Uuid.hpp"
#include "base/process/OsError.hpp"

namespace zarn::debugger {
namespace {

// Lists the start in the map's starting set for as long as it runs; kills
// the adapter unless the start got to the end.
class StartInProgress {
 public:
  explicit StartInProgress(SessionMap& map) : map_(map), ticket_(std::make_shared<StartTicket>()) {
    std::lock_guard lock(map_.mutex);
    map_.starting.insert(ticket_);
  }
  ~StartInProgress() {
    if (registered_) return;
    if (adapter_) adapter_->kill_group();
    std::lock_guard lock(map_.mutex);
    map_.starting.erase(ticket_);
  }
  StartInProgress(const StartInProgress&) = delete;
  StartInProgress& operator=(const StartInProgress&) = delete;

  // Hands the spawned adapter to the ticket; one that the teardown ended
  // meanwhile is killed now (the start then fails or ends as after a kill).
  void attach(std::shared_ptr<AdapterProcess> adapter) {
    adapter_ = adapter;
    bool ended;
    {
      std::lock_guard lock(map_.mutex);
      ticket_->adapter = std::move(adapter);
      ended = ticket_->ended;
    }
    if (ended) adapter_->kill_group();
  }

  // Moves the start from the starting set into the map in one step, so the
  // teardown finds it in one place or the other.
  void register_as(const std::string& id, std::shared_ptr<DebugSession> session) {
    std::shared_ptr<DebugSession> replaced;
    {
      std::lock_guard lock(map_.mutex);
      map_.starting.erase(ticket_);
      auto& slot = map_.sessions[id];
      replaced = std::exchange(slot, std::move(session));
    }
    registered_ = true;
  }

 private:
  SessionMap& map_;
  std::shared_ptr<StartTicket> ticket_;
  std::shared_ptr<AdapterProcess> adapter_;
  bool registered_ = false;
};

std::unexpected<DebuggerError> spawn_failure(std::string text) { return std::unexpected(DebuggerError::spawn(std::move(text))); }

std::unexpected<DebuggerError> thread_failure(const std::string& text) { return spawn_failure("start task failed: " + text); }

}  // namespace

std::expected<std::string, DebuggerError> DebugSessions::start(AppHandle& app, const StartRequest& request) {
  auto id = new_uuid_v4();

  process::SpawnOptions options;
  options.argv.push_back(request.command);
  options.argv.insert(options.argv.end(), request.args.begin(), request.args.end());
  if (request.cwd && !request.cwd->empty()) options.cwd = *request.cwd;
  options.grouping = process::Grouping::NewProcessGroup;
  options.in = options.out = options.err = process::Stdio::pipe();
  const bool tcp = request.transport && *request.transport == "tcp";

  StartInProgress starting(*sessions_);
  auto child = process::spawn(options);
  if (!child) return spawn_failure(request.command + ": " + process::os_error_text(child.error().error));
  auto adopted = AdapterProcess::adopt(std::move(*child));
  if (!adopted) return std::unexpected(adopted.error());
  auto adapter = std::move(*adopted);
  starting.attach(adapter);

  AppHandle* events = &app;
  auto forward = [&](process::UniqueFd pipe) {
    return relays_->start([events, id, output = std::make_shared<AdapterOutput>(std::move(pipe), adapter)]() mutable {
      forward_output(*events, id, std::move(*output));
    });
  };

  std::optional<AdapterWriter> writer;
  process::UniqueFd source;
  process::UniqueFd held_stdin;
  if (!tcp) {
    auto in = adapter->take_stdin();
    if (!in) return spawn_failure("adapter stdin unavailable");
    source = adapter->take_stdout();
    if (!source) return spawn_failure("adapter stdout unavailable");
    writer.emplace(std::move(in), AdapterWriter::Kind::Pipe, limits_.write);
  } else {
    auto out = adapter->take_stdout();
    if (!out) return spawn_failure("adapter stdout unavailable");
    auto port = discover_port(out.get(), std::chrono::steady_clock::now() + limits_.port_discovery);
    if (!port) return std::unexpected(port.error());
    if (auto started = forward(std::move(out)); !started) return thread_failure(started.error());
    auto connection = connect_loopback(*port, limits_.connect);
    if (!connection) return std::unexpected(connection.error());
    auto second = duplicate(connection->get());
    if (!second) return std::unexpected(second.error());
    source = std::move(*second);
    writer.emplace(std::move(*connection), AdapterWriter::Kind::Socket, limits_.write);
    held_stdin = adapter->take_stdin();
  }

  if (auto err = adapter->take_stderr()) {
    if (auto started = forward(std::move(err)); !started) return thread_failure(started.error());
  }

  auto session = std::make_shared<DebugSession>(std::move(*writer), adapter, std::move(held_stdin));
  starting.register_as(id, session);

  auto reader = relays_->start(
      [events, id, map = sessions_, output = std::make_shared<AdapterOutput>(std::move(source), adapter)]() mutable {
        read_messages(*events, id, std::move(map), std::move(*output));
      });
  if (!reader) {
    sessions_->remove(id);
    adapter->kill_group();
    return thread_failure(reader.error());
  }
  return id;
}

}  // namespace zarn::debugger
