/*
 * Resolves the session to its shell's pid first, then hands only that number to the cache's
 * process search.
 */
#include "harness/HarnessDetection.hpp"

namespace zarn::harness {

std::optional<std::string> detect_harness(pty::PtySessions& terminals, ProcessSnapshotCache& cache,
                                          const std::string& session_id) {
  auto shell = pty::shell_pid(terminals, session_id);
  if (!shell) return std::nullopt;
  return cache.harness_below(*shell);
}

}  // namespace zarn::harness
