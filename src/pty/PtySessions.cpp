/*
 * Starts shells on pseudo-terminals and keeps their sessions in a map by id, shared with the
 * threads that serve them. spawn opens the terminal, starts the shell, enters the session in the
 * map and starts a flusher and a reader thread. Most other methods look the session up and then
 * work on it with the map unlocked. Where the map lock and a session lock are held together, the
 * map's is taken first; keep that order to avoid a deadlock.
 */
#include "pty/PtySessions.hpp"


#include <system_error>
#include <thread>

#include "base/uuid/Uuid.hpp"
#include "base/process/OsError.hpp"
#include "pty/PtyLimits.hpp"
#include "pty/RemoveById.hpp"

namespace zarn::pty {
namespace {

// Tries the requested folder, then the home folder, then gives none. The error_code overload makes
// a missing or unreadable folder count as "not a directory" instead of throwing.
std::optional<std::filesystem::path> start_folder(const SpawnRequest& request) {
  std::error_code error;
  if (request.cwd && std::filesystem::is_directory(*request.cwd, error)) return std::filesystem::path(*request.cwd);
  if (request.home && std::filesystem::is_directory(*request.home, error)) return request.home;
  return std::nullopt;
}

// A view without a copy: the text must outlive the span.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

PtySessions::PtySessions(Opener opener, ShellSurroundings surroundings)
    : opener_(std::move(opener)), surroundings_(std::move(surroundings)) {}

template <class Body>
void PtySessions::start_thread(Body body) {
  {
    // Counted before the thread exists, so wait_for_threads can't see zero while a thread is about
    // to start. If the start fails, the catch below takes the count back.
    std::lock_guard lock(sessions_->threads_mutex);
    ++sessions_->threads;
  }
  // The thread keeps the record alive to count itself out.
  auto finished = [sessions = sessions_] {
    std::lock_guard lock(sessions->threads_mutex);
    --sessions->threads;
    sessions->threads_done.notify_all();
  };
  try {
    std::thread([body = std::move(body), finished]() mutable {
      body();
      finished();
    }).detach();
  } catch (...) {
    finished();
    throw;
  }
}

// True once the count is zero, false when the limit passes first. It asks no thread to stop;
// close_all does that by closing the streams.
bool PtySessions::wait_for_threads(std::chrono::milliseconds limit) {
  std::unique_lock lock(sessions_->threads_mutex);
  return sessions_->threads_done.wait_for(lock, limit, [&] { return sessions_->threads == 0; });
}

// The returned reference keeps the session alive after the lock is released, even if a kill
// removes it from the map meanwhile. Null means the id is unknown.
std::shared_ptr<PtySession> PtySessions::find(const std::string& id) {
  std::lock_guard lock(sessions_->mutex);
  auto it = sessions_->map.find(id);
  return it == sessions_->map.end() ? nullptr : it->second;
}

std::expected<std::string, PtyError> PtySessions::spawn(const SpawnRequest& request, ExitNotice on_exit) {
  std::string id = new_uuid_v4();
  // The terminal is opened before the name is looked at.
  auto pair = opener_(PtySize{});
  if (!pair) return std::unexpected(PtyError::spawn("opening pty"));
  auto program = choose_shell_program(request.shell, surroundings_);
  if (!program) return std::unexpected(PtyError::spawn("unsupported shell: " + request.shell));

  process::SpawnOptions options;
  options.argv = {*program};
  options.cwd = start_folder(request);
  options.env = shell_environment(request.env);
  // A terminal can become the controlling one just for the leader of a session that has none yet,
  // so the shell needs a new session.
  options.grouping = process::Grouping::NewSession;
  options.in = options.out = options.err = process::Stdio::from_fd(pair->slave.get());
  options.controlling_terminal = pair->slave.get();
  auto child = process::spawn(options);
  if (!child) return std::unexpected(PtyError::spawn("spawning shell"));
  // While this program kept its copy open, the reader would not get the EIO that marks the shell's
  // end.
  pair->slave.reset();  // the shell holds the other side now

  auto session = std::make_shared<PtySession>();
  session->id = id;
  session->program = std::filesystem::path(*program).filename().string();
  session->master = pair->master;
  session->wake = std::make_shared<WakeFd>();
  if (!session->wake->valid()) {
    // The shell is already running at this point, so it has to be ended before the failure is
    // reported.
    child->hang_up_then_kill(true);
    return std::unexpected(PtyError::spawn("cloning pty reader"));
  }
  session->writer = std::make_shared<PtyWriter>(session->master, session->wake);
  session->stream = std::make_shared<PtyStream>(session->wake);
  session->child = std::move(*child);

  {
    // Entered before the threads start: the reader erases this entry when it ends, and a shell
    // that exits at once would otherwise leave a stale one behind.
    std::lock_guard lock(sessions_->mutex);
    sessions_->map.insert_or_assign(id, session);
  }
  try {
    // The flusher holds the stream but not the session, so it can go on sending the last output
    // while the reader lets go of the session and its terminal.
    start_thread([stream = session->stream, id] { stream->flush_loop(id); });
    start_thread([session, sessions = sessions_, on_exit = std::move(on_exit)]() mutable {
      // Moved, not copied, so that the reader loop's own resets really drop this thread's
      // references before the exit notice is arranged.
      pty_reader_loop(std::move(session), std::move(sessions), std::move(on_exit));
    });
  } catch (const std::system_error&) {
    // No thread to carry the session: take it back out, as if it was never started.
    kill(id);
    return std::unexpected(PtyError::spawn("spawning shell"));
  }
  return id;
}

std::expected<void, PtyError> PtySessions::write(const std::string& id, std::string_view data) {
  auto session = find(id);
  if (!session) return std::unexpected(PtyError::not_found(id));
  auto written = session->writer->write(as_bytes(data));
  if (!written) return std::unexpected(PtyError::io(process::os_error_text(written.error())));
  return {};
}

std::expected<void, PtyError> PtySessions::resize(const std::string& id, std::uint16_t cols, std::uint16_t rows) {
  auto session = find(id);
  if (!session) return std::unexpected(PtyError::not_found(id));
  // Held over both steps, so two resizes can't leave the device with one size and the record with
  // the other.
  std::lock_guard lock(session->mutex);
  // Rows come first in PtySize: cols 80 and rows 24 become {24, 80}.
  PtySize size{rows, cols};
  auto resized = session->master->resize(size);
  if (!resized) return std::unexpected(PtyError::io(resized.error()));
  // Recorded after the device has accepted it, so list() keeps reporting the old size when a
  // resize is rejected.
  session->size = size;
  return {};
}

std::expected<void, PtyError> PtySessions::kill(const std::string& id) {
  std::shared_ptr<PtySession> session;
  {
    std::lock_guard lock(sessions_->mutex);
    // Looking up and removing under one lock lets a single caller win: a second kill of the same
    // id gets "pty not found".
    session = remove_by_id(sessions_->map, id);
  }
  if (!session) return std::unexpected(PtyError::not_found(id));
  // Closing the stream is what ends the reader loop, which checks it on each round.
  session->stream->close();
  std::lock_guard lock(session->mutex);
  session->child.hang_up_then_kill(true);
  return {};
}

std::vector<PtyInfo> PtySessions::list() {
  std::vector<PtyInfo> infos;
  std::lock_guard lock(sessions_->mutex);
  for (const auto& [id, session] : sessions_->map) {
    // The size is guarded by the session's lock, not the map's; id and program never change after
    // creation.
    std::lock_guard session_lock(session->mutex);
    infos.push_back({id, session->size.cols, session->size.rows, session->program});
  }
  return infos;
}

std::expected<void, PtyError> PtySessions::set_paused(const std::string& id, bool paused) {
  auto session = find(id);
  if (!session) return std::unexpected(PtyError::not_found(id));
  session->stream->set_paused(paused);
  return {};
}

std::expected<std::string, PtyError> PtySessions::scrollback(const std::string& id, std::optional<std::uint64_t> tail) {
  // Held across the read, so the session cannot be drained meanwhile.
  std::lock_guard lock(sessions_->mutex);
  auto it = sessions_->map.find(id);
  if (it == sessions_->map.end()) return std::unexpected(PtyError::not_found(id));
  return it->second->stream->scrollback_text(tail);
}

std::expected<void, PtyError> PtySessions::attach(const std::string& id, ChannelPtr channel, bool replay) {
  auto session = find(id);
  if (!session) return std::unexpected(PtyError::not_found(id));
  session->stream->attach(std::move(channel), replay);
  return {};
}

std::size_t PtySessions::count() {
  std::lock_guard lock(sessions_->mutex);
  return sessions_->map.size();
}

// Empties the map and ends each shell, but doesn't wait for the threads; wait_for_threads does
// that. A reader that finishes later finds its entry gone and erases nothing.
void PtySessions::close_all() {
  std::lock_guard lock(sessions_->mutex);
  SessionMap taken;
  taken.swap(sessions_->map);
  sessions_->map.reserve(taken.bucket_count());  // the map keeps its storage
  for (auto& [id, session] : taken) {
    session->stream->close();
    std::lock_guard session_lock(session->mutex);
    session->child.hang_up_then_kill(true);
  }
}

}  // namespace zarn::pty
