#include "harness/HarnessDetection.hpp"

namespace zarn::harness {
namespace {

std::optional<std::uint32_t> shell_pid(pty::PtyManager& terminals, const std::string& session_id) {
  auto session = terminals.find(session_id);
  if (!session) return std::nullopt;
  std::lock_guard lock(session->mutex);
  pid_t pid = session->child.pid();
  if (pid <= 0) return std::nullopt;
  return static_cast<std::uint32_t>(pid);
}

}  // namespace

std::optional<std::string> detect_harness(pty::PtyManager& terminals, ProcessSnapshotCache& cache,
                                          const std::string& session_id) {
  auto shell = shell_pid(terminals, session_id);
  if (!shell) return std::nullopt;
  return cache.harness_below(*shell);
}

}  // namespace zarn::harness
