// The updater plugin's commands: "plugin:updater|check", "|download",
// "|install" and "|download_and_install". Each runs its backend call on the
// blocking pool and answers from there; download progress goes to the
// page's channel "onEvent".
#pragma once
#include <memory>

#include "framework/core/AppHandle.hpp"
#include "framework/core/UpdaterBackend.hpp"
#include "framework/ipc/CallRouter.hpp"

namespace zarn::framework {

void add_updater_commands(CallRouter& router, AppHandle& app, std::shared_ptr<UpdaterBackend> backend);

}  // namespace zarn::framework
