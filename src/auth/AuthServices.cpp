#include "auth/AuthServices.hpp"

#include "auth/AuthBuildSettings.hpp"

namespace zarn::auth {

AuthServices default_auth_services() {
  AuthServices services{build_auth_config(), KeyringEntry{}, system_random(), desktop_opener()};
  apply_test_endpoints(services);
  return services;
}

std::shared_ptr<AuthServices> auth_services_of(AppHandle& app) {
  if (auto record = app.state().get<AuthServices>()) return record;
  // manage() keeps the first record when two first calls race.
  app.state().manage(std::make_shared<AuthServices>(default_auth_services()));
  return app.state().get<AuthServices>();
}

}  // namespace zarn::auth
