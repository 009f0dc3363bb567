/*
 * Gives a test process kernel keyrings apart from the user's own and lets it ask a second process
 * what they hold. enter_keyring_sandbox changes the calling process for good, so it must come
 * before any key is stored. output_of_self then starts the same binary inside that namespace, and
 * print_kernel_provider_keys is the child's side, its output carried back through a pipe.
 */
#include "KeyringSandbox.hpp"

#include <keyutils.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "framework/core/Json.hpp"
#include "secrets/ProviderKeyring.hpp"

extern char** environ;

namespace zarn::testing {

namespace {

bool write_file(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

bool enter_keyring_sandbox(std::string& why) {
  // Read before unshare, because inside the new namespace both calls give the overflow id until
  // the maps are written.
  unsigned uid = getuid(), gid = getgid();
  if (unshare(CLONE_NEWUSER) != 0) {
    why = std::string("new user namespace: ") + std::strerror(errno);
    return false;
  }
  (void)write_file("/proc/self/setgroups", "deny");
  // An unprivileged process may write gid_map only after setgroups is denied, hence the order. For
  // uid 1000 the line is "0 1000 1": id 0 inside is 1000 outside, for one id.
  if (!write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
      !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
    why = "user namespace id maps could not be written";
    return false;
  }
  if (keyctl_join_session_keyring(nullptr) < 0) {
    why = std::string("new session keyring: ") + std::strerror(errno);
    return false;
  }
  // The namespace's user keyring must start empty, or this is not a sandbox.
  if (keyctl_link(KEY_SPEC_USER_KEYRING, KEY_SPEC_SESSION_KEYRING) < 0 ||
      keyctl_read(KEY_SPEC_USER_KEYRING, nullptr, 0) != 0) {
    // Without a buffer keyctl_read returns the size in bytes, so a single key (4) and a failure
    // (-1) both end here.
    why = "the user keyring of the new namespace is not empty";
    return false;
  }
  return true;
}

int print_kernel_provider_keys() {
  if (keyctl_join_session_keyring(nullptr) < 0) return 2;
  auto keys = secrets::read_provider_keys();
  if (!keys) {
    std::fprintf(stderr, "%s\n", keys.error().c_str());
    return 1;
  }
  std::printf("%s", json(*keys).dump().c_str());
  return 0;
}

std::string output_of_self(const char* flag) {
  int out[2];
  if (pipe(out) != 0) return "<pipe failed>";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char self[] = "/proc/self/exe";
  std::string flag_text = flag;
  char* argv[] = {self, flag_text.data(), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this copy of the write end is open, the read loop below cannot see end of file.
  close(out[1]);
  std::string text;
  char chunk[512];
  // Drained before waitpid, since a child with more output than the pipe holds would block and
  // never exit.
  for (ssize_t n; spawned == 0 && (n = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "<child failed>";
  }
  return text;
}

}  // namespace zarn::testing
