// A keyring of the test's own: a new user namespace (whose user keyring is
// fresh and empty) and a new session keyring, so the user's real keys are
// never touched. The tests refuse to run when it cannot be made.
#pragma once
#include <string>

namespace zarn::testing {

bool enter_keyring_sandbox(std::string& why);

// Prints the provider keys the kernel keyring holds, as JSON, from a session
// keyring of its own (the main of a child started by a test).
int print_kernel_provider_keys();

// Runs this binary with `flag` as a separate process and returns what it
// printed, or "<child failed>".
std::string output_of_self(const char* flag);

}  // namespace zarn::testing

namespace zarn::testing {

// The same for the keys a Secret Service on the session bus holds.
int print_service_provider_keys();

}  // namespace zarn::testing
