/*
 * Ties the updater plugin's backend interface to one Updater for the running program. The
 * constructor notes the program's path, configure() builds the Updater that will replace that
 * path, and checking, downloading and installing are passed on to it with their results unchanged.
 * Until configure() has run, those three answer an error instead. In the test-mode build a
 * settings file can override the configured values before the Updater is made.
 */
#include "updater/ProgramUpdater.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "framework/core/Log.hpp"
#include "updater/Updater.hpp"

namespace zarn::updater {

namespace {

// An unreadable link gives an empty path rather than an error; Updater::install() later refuses to
// work with an empty path.
std::filesystem::path running_program() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

#ifdef ZARN_UPDATER_TEST_ENDPOINTS
// Only in the test-mode build: "endpoint", "pubkey", "ca_file" and
// "current_version" from a JSON file replace the build's values.
void apply_test_settings(UpdaterSettings& settings) {
  const char* file = std::getenv("ZARN_TEST_UPDATER_CONFIG");
  if (!file || !*file) return;
  std::ifstream in(file);
  // With exceptions switched off, a file that is missing, empty or malformed parses to a discarded
  // value, which is not an object and so ends in the warning below.
  json given = json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), nullptr, false);
  if (!given.is_object()) {
    log::warn("zarnholt", "test updater settings unreadable, keeping the build's");
    return;
  }
  auto take = [&](const char* name, std::string& slot) {
    if (auto it = given.find(name); it != given.end() && it->is_string()) slot = it->get<std::string>();
  };
  take("endpoint", settings.endpoint);
  take("pubkey", settings.pubkey);
  take("ca_file", settings.ca_file);
  take("current_version", settings.current_version);
}
#else
void apply_test_settings(UpdaterSettings&) {}
#endif

class ProgramUpdater final : public UpdaterBackend {
 public:
  ProgramUpdater() : executable_(running_program()) {}

  void configure(const UpdaterPluginSettings& given) override {
    UpdaterSettings settings;
    settings.endpoint = std::string(given.endpoint);
    settings.pubkey = std::string(given.pubkey);
    settings.current_version = std::string(given.current_version);
    settings.executable = executable_;
    // Must come after the assignments above, or the build's values would overwrite the test ones.
    apply_test_settings(settings);
    // Built in place because Updater holds a mutex and so can be neither copied nor moved.
    updater_.emplace(std::move(settings));
  }

  std::expected<json, std::string> check() override {
    if (!updater_) return std::unexpected(std::string("updates are not configured in this build"));
    return updater_->check();
  }
  std::expected<void, std::string> download(std::uint64_t rid, const std::function<void(const json&)>& progress) override {
    if (!updater_) return std::unexpected(std::string("updates are not configured in this build"));
    return updater_->download(rid, progress);
  }
  std::expected<void, std::string> install(std::uint64_t rid) override {
    if (!updater_) return std::unexpected(std::string("updates are not configured in this build"));
    return updater_->install(rid);
  }

 private:
  std::filesystem::path executable_;
  std::optional<Updater> updater_;  // set once, before any call
};

}  // namespace

std::shared_ptr<UpdaterBackend> make_program_updater() { return std::make_shared<ProgramUpdater>(); }

}  // namespace zarn::updater
