// Servers a capture test starts for itself: an Xvfb (with -noreset, so the
// monitors a test defines survive its helper connections closing) and a
// private session bus. Each reports its address through a pipe, so the test
// waits on that, never on time.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace zarn::testing {

class ReportingServer {
 public:
  // An argument of `argv` holds "{fd}" where the server's reporting descriptor goes.
  explicit ReportingServer(std::vector<std::string> argv) {
    int fds[2];
    if (pipe(fds) != 0) return;
    for (auto& a : argv)
      if (auto at = a.find("{fd}"); at != std::string::npos) a.replace(at, 4, std::to_string(fds[1]));
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    bool started = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (!started) {
      pid_ = -1;
      close(fds[0]);
      return;
    }
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') report_ += c;
    close(fds[0]);
  }
  ~ReportingServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ReportingServer(const ReportingServer&) = delete;
  ReportingServer& operator=(const ReportingServer&) = delete;
  const std::string& report() const { return report_; }

 private:
  pid_t pid_ = -1;
  std::string report_;
};

class Xvfb {
 public:
  explicit Xvfb(const std::string& size)
      : server_({"Xvfb", "-displayfd", "{fd}", "-noreset", "-nolisten", "tcp", "-screen", "0", size}) {}
  std::string name() const { return server_.report().empty() ? "" : ":" + server_.report(); }

 private:
  ReportingServer server_;
};

class PrivateBus {
 public:
  PrivateBus()
      : server_({"dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork", "--nopidfile",
                 "--print-address={fd}"}) {}
  const std::string& address() const { return server_.report(); }

 private:
  ReportingServer server_;
};

}  // namespace zarn::testing
