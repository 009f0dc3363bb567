// A separate program for the keyring tests: it starts in a session keyring
// of its own, so it possesses nothing of its parent's, and reports what it
// can read.
//   keyring-probe read <service> <account>   prints the stored token
//   keyring-probe read-as-nobody <key id>    drops to uid 65534, then reads the key
// Exit 0 with the secret on stdout, or 1 with the error (errno name for the
// second form) on stdout.
#include <keyutils.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "auth/KeyringEntry.hpp"

int main(int argc, char** argv) {
  if (keyctl_join_session_keyring(nullptr) < 0) {
    std::printf("join: %s", std::strerror(errno));
    return 2;
  }
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "read" && argc == 4) {
    auto token = zarn::auth::read_refresh_token({argv[2], argv[3]});
    std::fputs(token ? token->c_str() : token.error().c_str(), stdout);
    return token ? 0 : 1;
  }
  if (mode == "read-as-nobody" && argc == 3) {
    if (setgid(65534) < 0 || setuid(65534) < 0) {
      std::printf("setuid: %s", std::strerror(errno));
      return 2;
    }
    void* buffer = nullptr;
    long size = keyctl_read_alloc(static_cast<key_serial_t>(std::atol(argv[2])), &buffer);
    if (size < 0) {
      std::fputs(errno == EACCES ? "EACCES" : std::strerror(errno), stdout);
      return 1;
    }
    std::fwrite(buffer, 1, static_cast<std::size_t>(size), stdout);
    std::free(buffer);
    return 0;
  }
  std::fputs("usage: keyring-probe read SERVICE ACCOUNT | read-as-nobody KEY", stdout);
  return 2;
}
