// Unlocking the default collection before a key operation, with at most one
// prompt on the screen, and how long that prompt may wait for the user.
#pragma once
#include <chrono>
#include <expected>
#include <string>

namespace zarn::secrets {

std::chrono::milliseconds unlock_prompt_limit();

// Unlocks the default collection first, so that an operation never prompts
// on its own (libsecret's lookup takes a dismissed prompt for "no such key"
// and its unlock does not return from one). An unlocked collection answers
// at once, with no prompt. No default collection: nothing to unlock
// (storing makes one). Answers kKeyringLockedError when it stays locked.
std::expected<void, std::string> unlock_default_collection();

}  // namespace zarn::secrets
