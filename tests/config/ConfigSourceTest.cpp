// The generator's checks of config/*.json: a broken edit stops the build
// with a text naming what is wrong instead of compiling a wrong context.
#include <gtest/gtest.h>

#include <fstream>

#include "tools/config-gen/AppConfigSource.hpp"

namespace zarn::configgen {
namespace {

// The path starts at the source folder given by the build, so the folder the test runs from does
// not matter. Each call parses the file anew and returns a document of its own.
json load(const std::string& name) {
  std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/config/" + name);
  return json::parse(in);
}

// This is the baseline for the broken documents below: since the unedited files pass, each refusal
// there comes from its one edit.
TEST(ConfigSource, TheCheckedInFilesAreValid) {
  const auto config = read_app_config(load("app.json"), load("capabilities/default.json"));
  ASSERT_TRUE(config.has_value()) << config.error();
  EXPECT_EQ(config->capability.commands.size(), 110u);
}

TEST(ConfigSource, RefusesBrokenDocuments) {
  const struct {
    const char* why;
    // A plain function pointer accepts only lambdas that capture nothing, so an edit can work only
    // on the two documents passed to it.
    void (*edit)(json& app, json& capability);
    // The whole message is compared, including the path to the faulty value. With a height of 800,
    // for example, a minHeight of 900 must be reported against windows[0].
    std::string error;
  } rows[] = {
      {"a missing identity value", [](json& app, json&) { app.erase("version"); }, "version is missing"},
      {"a size that is not a number",
       [](json& app, json&) { app["windows"][0]["minWidth"] = "720"; },
       "windows[0].minWidth is not a size in pixels"},
      {"a minimum above the size",
       [](json& app, json&) { app["windows"][0]["minHeight"] = 900; },
       "windows[0] is smaller than its minimum size"},
      {"a second window", [](json& app, json&) { app["windows"].push_back(app["windows"][0]); },
       "windows must list exactly one window"},
      {"a policy that is neither null nor text", [](json& app, json&) { app["security"]["csp"] = 1; },
       "security.csp is neither null nor a text"},
      {"a command granted twice",
       [](json&, json& cap) { cap["permissions"]["window"].push_back("minimize"); },
       "capability grants plugin:window|minimize twice"},
      {"a command name with a separator in it",
       [](json&, json& cap) { cap["permissions"]["window"].push_back("close|exit"); },
       "capability.permissions.window: bad command name \"close|exit\""},
      {"a capability for another window", [](json&, json& cap) { cap["windows"] = {"other"}; },
       "capability applies to window \"other\", which does not exist"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Both files are loaded again for each row because the edits work in place. With shared
    // documents, the version erased by the first row would still be missing in all later ones.
    json app = load("app.json");
    json capability = load("capabilities/default.json");
    row.edit(app, capability);
    const auto config = read_app_config(app, capability);
    // This must stop the test when the broken document is accepted, because there would then be no
    // error to read on the next line.
    ASSERT_FALSE(config.has_value());
    EXPECT_EQ(config.error(), row.error);
  }
}

}  // namespace
}  // namespace zarn::configgen
