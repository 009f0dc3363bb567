// The managed record of terminal sessions: one shared map from session id to
// session behind one lock (the map lock). Reader threads hold the map so they
// can remove their own entry when the shell's output ends; the diagnostics
// count its entries; the exit teardown drains it.
//
// Lock order: map lock before a session lock; the stream's lock is never
// taken while a session lock is held.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/Channel.hpp"
#include "pty/PtyDevice.hpp"
#include "pty/PtyError.hpp"
#include "pty/PtySession.hpp"
#include "pty/ShellChoice.hpp"

namespace zarn::pty {

struct SpawnRequest {
  std::string shell;
  std::optional<std::string> cwd;
  std::optional<std::map<std::string, std::string>> env;
  // Where the shell starts when `cwd` is absent or not a folder.
  std::optional<std::filesystem::path> home;
};

class PtySessions {
 public:
  using SessionMap = std::unordered_map<std::string, std::shared_ptr<PtySession>>;
  struct Sessions {
    std::mutex mutex;  // the map lock
    SessionMap map;
    // Reader and flusher threads still running, for wait_for_threads.
    std::mutex threads_mutex;
    std::condition_variable threads_done;
    std::size_t threads = 0;
  };
  // Opens the terminal device; tests give one that fails on purpose.
  using Opener = std::function<std::expected<PtyPair, int>(PtySize)>;
  // Told the id of a session whose output ended (the "pty:{}:exit" event).
  using ExitNotice = std::function<void(const std::string& id)>;

  explicit PtySessions(Opener opener = open_pty, ShellSurroundings surroundings = ShellSurroundings::current());
  const ShellSurroundings& surroundings() const { return surroundings_; }

  // Starts a shell on a new 30 x 100 terminal, with its reader and flusher
  // threads; gives the new session id.
  std::expected<std::string, PtyError> spawn(const SpawnRequest& request, ExitNotice on_exit);
  std::expected<void, PtyError> write(const std::string& id, std::string_view data);
  std::expected<void, PtyError> resize(const std::string& id, std::uint16_t cols, std::uint16_t rows);
  // Removes the session, closes its stream and hangs up its shell; never waits.
  std::expected<void, PtyError> kill(const std::string& id);
  std::vector<PtyInfo> list();
  std::expected<void, PtyError> set_paused(const std::string& id, bool paused);
  std::expected<std::string, PtyError> scrollback(const std::string& id, std::optional<std::uint64_t> tail);
  std::expected<void, PtyError> attach(const std::string& id, ChannelPtr channel, bool replay);
  std::size_t count();
  // The exit teardown: under the map lock takes every session out, closes
  // its stream and hangs up its shell. Never waits; a second call finds none.
  void close_all();

  // The session, or null (for tests and the agent detection's pid lookup).
  std::shared_ptr<PtySession> find(const std::string& id);

  // For tests and tools that outlive their sessions' listeners: waits until
  // every reader and flusher thread has finished (exit notices included).
  bool wait_for_threads(std::chrono::milliseconds limit);

 private:
  template <class Body>
  void start_thread(Body body);

  std::shared_ptr<Sessions> sessions_ = std::make_shared<Sessions>();
  Opener opener_;
  ShellSurroundings surroundings_;
};

// The reader thread's body (PtyReader.cpp).
void pty_reader_loop(std::shared_ptr<PtySession> session, std::shared_ptr<PtySessions::Sessions> sessions,
                     PtySessions::ExitNotice on_exit);

}  // namespace zarn::pty
