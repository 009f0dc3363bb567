// Puts a verified new program file in place of the running one without ever
// writing the running file: the bytes go to a new file beside it, are
// flushed to disk and made executable, and only then renamed over the old
// path in one step. A crash at any point leaves either the old program or
// the new one at that path, never a half-written file.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zarn::updater {

// Called after each piece written, with the bytes written so far.
using WriteProgress = std::function<void(std::uint64_t written)>;

std::expected<void, std::string> replace_executable(const std::filesystem::path& target, std::string_view bytes,
                                                    const WriteProgress& progress = {});

// The name prefix of the files an install writes beside the program (left
// behind only by a crash; the next install removes them).
std::string staging_prefix(const std::filesystem::path& target);

}  // namespace zarn::updater
