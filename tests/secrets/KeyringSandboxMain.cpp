// The kernel keyring tests' main. Before any test it moves into the keyring
// sandbox, and points the session bus nowhere: no Secret Service answers, so
// every key goes to the kernel keyring, the fallback these tests cover.
// Started with "--print-provider-keys" (by a test, as a separate process in
// the same namespace) it prints the provider keys on file as JSON and exits.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "KeyringSandbox.hpp"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--print-provider-keys") return zarn::testing::print_kernel_provider_keys();
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zarn-test-no-bus", 1);
  std::string why;
  if (!zarn::testing::enter_keyring_sandbox(why)) {
    std::fprintf(stderr, "refusing to run the keyring tests outside a sandbox: %s\n", why.c_str());
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
