/*
 * Keeps the process-wide backend in one atomically swapped shared_ptr. Each call loads its own
 * reference first, so a backend that is replaced while a line is being written stays alive until
 * that call returns.
 */
#include "framework/core/Log.hpp"

#include <atomic>

namespace zarn::log {

namespace {
// shared_ptr atomics keep install() safe against concurrent loggers.
std::shared_ptr<Backend> g_backend;
}  // namespace

void install(std::shared_ptr<Backend> backend) { std::atomic_store(&g_backend, std::move(backend)); }

std::shared_ptr<Backend> installed() { return std::atomic_load(&g_backend); }

bool enabled(Level level, std::string_view target) {
  auto b = installed();
  return b && b->enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message) {
  auto b = installed();
  if (b && b->enabled(level, target)) b->write(level, target, message);
}

}  // namespace zarn::log
