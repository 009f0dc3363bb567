// The bootstrap script's side of the IPC transport, run by Node in a stand-in
// for the top frame: only the app origin's top frame gets the bridge, calls
// carry the key and consecutive numbers, replies settle the page's promises,
// and batches reach channels and listeners of this page only. The harness
// (bootstrap_harness.js) holds the table of cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/core/Json.hpp"
#include "framework/ipc/BatchEncoding.hpp"
#include "framework/ipc/Bootstrap.hpp"

namespace zarn::framework {
namespace {

TEST(Bootstrap, BridgeBehavesAsThePageExpects) {
  if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  const std::string key = "5f1c0b9e2d8a4e7c9b3f6a1d0e2c4b8a5f1c0b9e2d8a4e7c9b3f6a1d0e2c4b8a";
  auto dir = std::filesystem::temp_directory_path() / ("zarn-bootstrap-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto script = dir / "bootstrap.js";
  std::ofstream(script) << bootstrap_script({key, "zarn-app", "localhost", false});

  // Texts of every width, one that is not UTF-8 and one that is not JSON,
  // and text messages among them (terminal output: control characters,
  // quotes and backslashes as they are, a text that looks like JSON),
  // encoded as the window layer sends them.
  using enum MessageKind;
  Batch batch;
  const std::vector<std::pair<MessageKind, std::string>> texts = {
      {json, "\"plain\""},
      {json, "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {text, "\x1b[1;31m\"red\" \\ \x07\r\n"},
      {json, "{\"cut\":\"\xE2\x82\"}"},
      {text, "\xF0\x9F\x98\x80 bad \xFF"},
      {json, "[1,"},
      {text, "\"1\""},
      {json, "\"after\""},
  };
  for (const auto& [kind, text] : texts) {
    batch.ids.push_back(1);
    batch.texts.push_back(text);
    batch.kinds.push_back(kind);
  }
  auto encoded = encode_batch(batch);
  auto native_batch = dir / "batch.json";
  std::ofstream(native_batch) << zarn::json{{"header", encoded.header},
                                            {"body", encoded.body},
                                            {"expected",
                                             {"plain", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                              "\x1b[1;31m\"red\" \\ \x07\r\n",
                                              {{"cut", "\xEF\xBF\xBD\xEF\xBF\xBD"}},
                                              "\xF0\x9F\x98\x80 bad \xEF\xBF\xBD", "\"1\"", "after"}}}
                                              .dump();

  std::string command = "node " ZARN_TEST_SOURCE_DIR "/bootstrap_harness.js '" + script.string() + "' " + key + " '" +
                        native_batch.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("rows passed"), std::string::npos) << output;
}

TEST(Bootstrap, AutomationFlagFollowsTheLaunch) {
  auto normal = bootstrap_script({"k", "zarn-app", "localhost", false});
  auto automated = bootstrap_script({"k", "zarn-app", "localhost", true});
  EXPECT_NE(normal.find("var AUTOMATION = false;"), std::string::npos);
  EXPECT_NE(automated.find("var AUTOMATION = true;"), std::string::npos);
  EXPECT_EQ(normal.find('@'), std::string::npos) << "every placeholder is filled";
}

}  // namespace
}  // namespace zarn::framework
