// The sign-in command group. `auth_login` and `auth_restore` run on the
// blocking pool: the desktop opener may wait on the session, and a token
// request waits up to its time limit. `auth_logout` is quick and runs on the
// main thread. No argument, result or event payload is ever logged.
#include "auth/AuthCommands.hpp"
#include "auth/AuthServices.hpp"
#include "auth/AuthState.hpp"
#include "auth/Login.hpp"
#include "auth/Session.hpp"
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

namespace {

Reply auth_login(CommandCall& call) {
  auto state = call.state<auth::AuthState>("state");
  auto services = call.state<auth::AuthServices>("services");
  if (auto started = auth::begin_login(*state, *services); !started) return std::unexpected(started.error());
  return nullptr;
}

Reply auth_restore(CommandCall& call) {
  auto services = call.state<auth::AuthServices>("services");
  return auth::restore_session(*services);
}

// Whether this build has a sign-in server at all, so the sign-in card can
// say so before anyone presses "Sign in".
Reply auth_configured(CommandCall& call) { return call.state<auth::AuthServices>("services")->config.configured(); }

Reply auth_logout(CommandCall& call) {
  auto services = call.state<auth::AuthServices>("services");
  auto state = call.app().state().get<auth::AuthState>();
  auth::sign_out(*services, state.get(), call.app().events());
  return nullptr;
}

const CommandSpec kAuthCommands[] = {
    {"auth_login", CommandMode::AsyncBlocking, auth_login},
    {"auth_restore", CommandMode::AsyncBlocking, auth_restore},
    {"auth_logout", CommandMode::Sync, auth_logout},
    {"auth_configured", CommandMode::Sync, auth_configured},
};

}  // namespace

CommandGroup auth_commands() { return kAuthCommands; }

}  // namespace zarn
