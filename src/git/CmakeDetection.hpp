// Whether a pane's folder holds a CMake project, for the build badge. Never
// an error: anything that goes wrong answers false.
#pragma once
#include "git/PaneLocation.hpp"

namespace zarn::git {

// Host: <path>/CMakeLists.txt is a regular file (links followed). WSL: `test -f`
// of that file inside the distribution exits with status 0.
bool detect_cmake(const PaneLocation& location);

}  // namespace zarn::git
