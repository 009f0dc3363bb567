// The running program's self-update behind the updater plugin: the feed and
// key from the build's configuration (or, in the test-mode build only, from
// the file named by ZARN_TEST_UPDATER_CONFIG), and the program file as found
// when the process started.
#pragma once
#include <memory>

#include "framework/core/UpdaterBackend.hpp"

namespace zarn::updater {

// Call at start-up, before anything could replace the program file.
std::shared_ptr<UpdaterBackend> make_program_updater();

}  // namespace zarn::updater
