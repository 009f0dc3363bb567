// What the program does with its children when it exits: every terminal is
// closed and its shell hung up, then every debug adapter is killed. It never
// waits for a child and logs nothing, so it cannot hold the exit back; the
// reader threads and the reaper finish on their own or die with the process.
#pragma once
#include "framework/core/AppHandle.hpp"

namespace zarn {

// Safe to run twice (exit requested, then exit): the second run finds the
// session maps empty. Sessions created between two runs go in the second.
void exit_teardown(AppHandle& app);

}  // namespace zarn
