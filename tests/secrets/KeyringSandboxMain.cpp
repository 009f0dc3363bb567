// The test binary's main. Before any test, it moves into a new user
// namespace, whose user keyring is fresh and empty, and joins a new session
// keyring; it refuses to run when that fails rather than touch the real keys.
// Started with "--print-provider-keys" (by a test, as a separate process in
// the same namespace) it joins a session of its own, prints the provider keys
// on file as JSON and exits.
#include <gtest/gtest.h>
#include <keyutils.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "framework/core/Json.hpp"
#include "lib/secrets/ProviderKeyring.hpp"

namespace {

bool write_file(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

bool enter_keyring_sandbox(std::string& why) {
  unsigned uid = getuid(), gid = getgid();
  if (unshare(CLONE_NEWUSER) != 0) {
    why = std::string("new user namespace: ") + std::strerror(errno);
    return false;
  }
  (void)write_file("/proc/self/setgroups", "deny");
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
    why = "the user keyring of the new namespace is not empty";
    return false;
  }
  return true;
}

int print_provider_keys() {
  if (keyctl_join_session_keyring(nullptr) < 0) return 2;
  auto keys = zarn::secrets::read_provider_keys();
  if (!keys) {
    std::fprintf(stderr, "%s\n", keys.error().c_str());
    return 1;
  }
  std::printf("%s", zarn::json(*keys).dump().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--print-provider-keys") return print_provider_keys();
  std::string why;
  if (!enter_keyring_sandbox(why)) {
    std::fprintf(stderr, "refusing to run the keyring tests outside a sandbox: %s\n", why.c_str());
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
