// Replacing a file's content so that no crash, kill or full disk leaves it
// half-written: the new bytes go to a temporary file beside it, are flushed,
// renamed over it, and the folder is flushed so the new name survives a
// power loss too. Until the rename the old file is untouched.
#pragma once
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::files {

// The step that failed and the system's error number there.
enum class ReplaceStep { Create, Write, Flush, Check, Rename };
struct ReplaceFailure {
  ReplaceStep step;
  int error;
};

struct ReplaceOptions {
  // Start of the temporary's name (a random tail follows); by default "."
  // and the target's name and ".". Cut short where the name would be too long.
  std::string temporary_prefix;
  // The new file's permissions. Without: the old file's (and its owner where
  // this process may give it), or 0666 less the umask for a new file.
  std::optional<mode_t> mode;
  // Fail with EEXIST rather than replace a file already at the target.
  bool keep_existing = false;
  // Asked once the new content is on disk, right before the rename, so that
  // as little as possible happens between the two: a non-zero answer stops
  // the replacement (a caller's reason, kept by the caller).
  std::function<int()> last_check;
};

// Writes the new content to `fd`: 0, or the errno of the failed write. A
// writer that fails for a reason of its own returns any other non-zero
// value and keeps the reason itself.
using ContentWriter = std::function<int(int fd)>;

std::expected<void, ReplaceFailure> replace_file(const std::filesystem::path& target, const ContentWriter& write,
                                                 const ReplaceOptions& options = {});
std::expected<void, ReplaceFailure> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                                 const ReplaceOptions& options = {});

// Writes all of `bytes` (retrying short writes): 0 or the errno.
int write_all(int fd, std::string_view bytes);

}  // namespace zarn::files
