// The folder the code pane starts in and lists when it names none.
#pragma once
#include <string>

namespace zarn::editor {

// USERPROFILE if set (even when empty), else HOME if set, else the current
// working folder, else ".".
std::string home_dir();

}  // namespace zarn::editor
