// The reader thread: moves the shell's output into the stream, and drains
// queued input when the terminal has room. It polls the terminal together
// with the session's WakeFd, so a kill ends it at once even while a
// background job keeps the terminal's other side open.
#include <poll.h>

#include <cerrno>
#include <cstring>

#include "framework/core/Log.hpp"
#include "base/process/OsError.hpp"
#include "pty/PtyLimits.hpp"
#include "pty/PtySessions.hpp"

namespace zarn::pty {

void pty_reader_loop(std::shared_ptr<PtySession> session, std::shared_ptr<PtySessions::Sessions> sessions,
                     PtySessions::ExitNotice on_exit) {
  PtyStream& stream = *session->stream;
  PtyMaster& master = *session->master;
  PtyWriter& writer = *session->writer;
  std::uint8_t buffer[kReadSize];
  bool hung_up = false;  // the other side is gone; only a resume makes reading useful again

  while (!stream.closed()) {
    // Paused by the pane, or held back while a slow page has not taken the
    // output: the program then waits on a full terminal.
    bool reading = !stream.paused() && !stream.full();
    if (reading) {
      ssize_t n = master.read(buffer);
      if (n > 0) {
        stream.append_and_send_if_quiet({buffer, static_cast<std::size_t>(n)}, session->id);
        if (writer.has_queued()) writer.drain();
        continue;
      }
      if (n == 0) break;
      if (errno == EINTR) continue;
      // EIO: every holder of the other side closed it, the normal end.
      if (errno == EIO) break;
      if (errno != EAGAIN) {
        log::warn(kLogTarget, "read error on {}: {}", session->id, process::os_error_text(errno));
        break;
      }
      hung_up = false;
    }
    short events = 0;
    if (reading) events |= POLLIN;
    if (writer.has_queued()) events |= POLLOUT;
    pollfd fds[2] = {{session->wake->fd(), POLLIN, 0}, {master.fd(), events, 0}};
    // While paused after a hang-up the terminal would report POLLHUP forever.
    nfds_t count = (events || !hung_up) ? 2 : 1;
    int ready = ::poll(fds, count, -1);
    session->reader_wakeups.fetch_add(1, std::memory_order_relaxed);
    if (ready < 0) continue;
    if (fds[0].revents) session->wake->drain();
    if (count == 2 && (fds[1].revents & POLLOUT)) writer.drain();
    if (count == 2 && (fds[1].revents & (POLLHUP | POLLERR)) && !reading) hung_up = true;
  }

  stream.close();
  {
    std::lock_guard lock(sessions->mutex);
    auto it = sessions->map.find(session->id);
    // Only our own entry: pty_kill or the teardown may have taken it already.
    if (it != sessions->map.end() && it->second == session) sessions->map.erase(it);
  }
  std::string id = session->id;
  std::shared_ptr<PtyStream> ended = session->stream;
  session.reset();  // the last reference closes the terminal and hands the shell to the reaper
  sessions.reset();
  // The end is told once the page has the last byte (the flusher may still
  // be sending it), not before.
  if (on_exit) ended->when_delivered([on_exit = std::move(on_exit), id] { on_exit(id); });
}

}  // namespace zarn::pty
