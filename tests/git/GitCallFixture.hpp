// Calls the git commands through the real dispatcher against a fresh
// fixture repository per test.
#pragma once
#include <gtest/gtest.h>

#include "git/GitFixture.hpp"
#include "git/GitCommands.hpp"
#include "support/CallHarness.hpp"

namespace zarn::testing {

class GitCallTest : public ::testing::Test {
 protected:
  // The repository's folder, or a folder inside it, as the pane names it.
  json at(const std::string& sub = "", json more = json::object()) const {
    more["path"] = sub.empty() ? root.string() : (root / sub).string();
    return more;
  }
  Answer call(const std::string& name, json args) {
    auto answer = harness.call(table, name, std::move(args));
    EXPECT_TRUE(answer.has_value()) << name << " is not routed";
    return answer.value_or(Answer{false, json("<not routed>")});
  }
  std::string git(const std::vector<std::string>& args) const { return git_in(root, args); }
  // Status entries as "XY path", in git's order.
  std::vector<std::string> short_status(const std::string& sub = "") {
    std::vector<std::string> lines;
    auto answer = call("git_status", at(sub));
    for (const auto& file : answer.value["files"])
      lines.push_back(file["index"].get<std::string>() + file["worktree"].get<std::string>() + " " +
                      file["path"].get<std::string>());
    return lines;
  }

  CallHarness harness;
  CommandTable table{{git_commands()}};
  TempFolder repo;
  std::filesystem::path root = repo.path();  // the repository the calls name
};

}  // namespace zarn::testing
