/*
 * Assembles the default services record, then passes it to apply_test_endpoints before handing it
 * back by value.
 */
#include "auth/AuthServices.hpp"

#include "auth/AuthBuildSettings.hpp"

namespace zarn::auth {

AuthServices default_auth_services() {
  AuthServices services{build_auth_config(), KeyringEntry{}, system_random(), desktop_opener()};
  apply_test_endpoints(services);
  return services;
}

}  // namespace zarn::auth
