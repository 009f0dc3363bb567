// The Secret Service tests' main. It moves into the keyring sandbox, then
// runs itself again under dbus-run-session with a bus of its own that starts
// only what a test puts in its service folder on demand; the tests start and
// stop a real gnome-keyring-daemon on that bus. Listing the tests needs
// neither.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <string>
#include <vector>

#include "KeyringSandbox.hpp"

namespace {

constexpr const char* kInBusFlag = "ZARN_SECRET_TESTS_IN_BUS";
constexpr const char* kServiceDirVariable = "ZARN_SECRET_TESTS_SERVICE_DIR";

bool only_listing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--gtest_list_tests") return true;
  return false;
}

// The bus's configuration: the one beside the tests, with a service folder
// of this run's own where a test may put a service file to be started on
// demand (the folder's path goes to the tests in kServiceDirVariable).
std::string bus_config_with_service_dir(const std::filesystem::path& dir) {
  std::ifstream in(ZARN_TEST_BUS_CONFIG);
  std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto end = config.rfind("</busconfig>");
  if (end == std::string::npos) return {};
  config.insert(end, "  <servicedir>" + (dir / "services").string() + "</servicedir>\n");
  return config;
}

int run_again_in_own_bus(int argc, char** argv) {
  setenv(kInBusFlag, "1", 1);
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return 1;
  char folder[] = "/tmp/zarn-secret-bus-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  std::filesystem::path dir(folder);
  std::filesystem::create_directories(dir / "services");
  auto config = bus_config_with_service_dir(dir);
  if (config.empty()) return 1;
  std::ofstream(dir / "bus.conf") << config;
  setenv(kServiceDirVariable, (dir / "services").c_str(), 1);

  std::vector<std::string> words = {"dbus-run-session", "--config-file=" + (dir / "bus.conf").string(), "--", self.string()};
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  std::vector<char*> args;
  for (auto& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    execvp(args[0], args.data());
    std::fprintf(stderr, "could not start dbus-run-session: %s\n", std::strerror(errno));
    _exit(127);
  }
  int status = 1;
  if (child < 0 || waitpid(child, &status, 0) < 0) status = 1 << 8;
  std::filesystem::remove_all(dir, ec);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--print-provider-keys") return zarn::testing::print_kernel_provider_keys();
  if (argc == 2 && std::string(argv[1]) == "--print-service-keys") return zarn::testing::print_service_provider_keys();
  if (!only_listing(argc, argv) && getenv(kInBusFlag) == nullptr) {
    std::string why;
    if (!zarn::testing::enter_keyring_sandbox(why)) {
      std::fprintf(stderr, "refusing to run the keyring tests outside a sandbox: %s\n", why.c_str());
      return 1;
    }
    return run_again_in_own_bus(argc, argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
