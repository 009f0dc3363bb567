// Which adapter is found, in order, with a fake resource folder and
// executable folder, stub programs on a temporary search path and a fake
// home holding VS Code extension folders. The environment is a table per
// case; nothing reads or changes the test process's own.
#include <gtest/gtest.h>

#include <map>

#include "debugger/AdapterDiscovery.hpp"
#include "support/ProcFs.hpp"

namespace zarn::debugger {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The path is relative on purpose: the tests plant it under several folders to see which of them
// are searched.
const std::string kShipped = "externalbin/codelldb/adapter/codelldb";

// The framework builds a new fixture for each test, so files planted by one test are not there for
// the next. The helpers fill the temporary tree, and find() runs the discovery against it with a
// given environment.
class Discovery : public ::testing::Test {
 protected:
  // The executable folder sits one level below "project", so that its parent can be tried as a
  // place for the shipped adapter too.
  Discovery() {
    resources = root.path() / "resources";
    exe_dir = root.path() / "project" / "build";
    fs::create_directories(resources);
    fs::create_directories(exe_dir);
  }

  // With executable false the file exists but is only readable, which tells a check for permission
  // apart from a check for existence.
  void stub(const std::string& dir, const std::string& name, bool executable = true) {
    root.write(dir + "/" + name, "#!/bin/sh\n", executable ? fs::perms::owner_all : fs::perms::owner_read);
  }
  // The folder is created on its own first, so that an extension without an adapter still shows up
  // in the listing and has to be passed over.
  void extension(const std::string& home, const std::string& folder, bool with_adapter = true) {
    auto dir = root.path() / home / ".vscode" / "extensions" / folder;
    fs::create_directories(dir);
    if (with_adapter) root.write(home + "/.vscode/extensions/" + folder + "/adapter/codelldb", "", fs::perms::owner_all);
  }
  std::string at(const std::string& rel) const { return (root.path() / rel).string(); }

  // The resource and executable folders are the same for every call, and only the environment
  // changes from case to case.
  std::optional<AdapterInfo> find(std::map<std::string, std::string> env) const {
    DiscoveryInputs inputs;
    inputs.resource_dir = resources;
    inputs.executable_dir = exe_dir;
    // The lambda holds its own copy of the table. A name not in the table gives no value, while
    // one set to "" gives an empty text. The rows need that difference, as an empty USERPROFILE
    // must fall through to HOME.
    inputs.env = [env](std::string_view name) -> std::optional<std::string> {
      auto it = env.find(std::string(name));
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    return find_adapter(inputs);
  }

  TempDir root;
  fs::path resources, exe_dir;
};

// One tree serves all rows, and each row picks the parts it sees through its variables. No row
// sets both a usable search path and a home with extensions, so the order between those two is not
// tested here.
TEST_F(Discovery, OrderAndRules) {
  stub("bin-both", "lldb-dap");
  stub("bin-both", "codelldb");
  stub("bin-codelldb", "codelldb");
  stub("bin-plain", "lldb-dap", /*executable=*/false);
  stub("bin-exec", "lldb-dap");
  // This folder has a versioned lldb-dap and a codelldb. Alone, it yields lldb-dap-19. With
  // bin-both after it on the path, the plain lldb-dap from the later folder wins, so each name is
  // looked for along the whole path before the next name is tried.
  stub("bin-debian", "lldb-dap-19");
  stub("bin-debian", "codelldb");
  // Folder names are compared as bytes, not as version numbers. After the common "1." the 9 of
  // 1.9.2 is greater than the first 1 of 1.10.0, so 1.9.2 wins.
  extension("home", "vadimcn.vscode-lldb-1.10.0");
  extension("home", "vadimcn.vscode-lldb-1.9.2");
  // This name would be the greatest, but the folder holds no adapter, so the choice must fall to
  // the next one. The folder after it has a higher number still and is ruled out by its different
  // publisher prefix.
  extension("home", "vadimcn.vscode-lldb-2.0.0", /*with_adapter=*/false);
  extension("home", "someone.vscode-lldb-9.9.9");
  extension("profile", "vadimcn.vscode-lldb-0.1.0");

  struct Row {
    const char* why;
    std::map<std::string, std::string> env;
    // No value here means that the discovery must find nothing at all.
    std::optional<AdapterInfo> found;
  };
  const std::string both = at("bin-both");
  const Row rows[] = {
      {"a padded ZARN_DAP_ADAPTER is trimmed", {{"ZARN_DAP_ADAPTER", "  /opt/my adapter \t"}},
       AdapterInfo{"custom", "/opt/my adapter", {}, "stdio", "ZARN_DAP_ADAPTER"}},
      {"exactly tcp selects tcp", {{"ZARN_DAP_ADAPTER", "x"}, {"ZARN_DAP_TRANSPORT", "tcp"}},
       AdapterInfo{"custom", "x", {"--port", "0"}, "tcp", "ZARN_DAP_ADAPTER"}},
      {"TCP in capitals has no effect", {{"ZARN_DAP_ADAPTER", "x"}, {"ZARN_DAP_TRANSPORT", "TCP"}},
       AdapterInfo{"custom", "x", {}, "stdio", "ZARN_DAP_ADAPTER"}},
      {"blanks only are ignored", {{"ZARN_DAP_ADAPTER", " \t "}, {"PATH", both}},
       AdapterInfo{"lldb-dap", both + "/lldb-dap", {}, "stdio", "PATH"}},
      {"a value that is not UTF-8 is ignored", {{"ZARN_DAP_ADAPTER", "/opt/\xFF"}, {"PATH", both}},
       AdapterInfo{"lldb-dap", both + "/lldb-dap", {}, "stdio", "PATH"}},
      {"a transport without an adapter has no effect", {{"ZARN_DAP_TRANSPORT", "tcp"}, {"PATH", both}},
       AdapterInfo{"lldb-dap", both + "/lldb-dap", {}, "stdio", "PATH"}},
      {"Debian's versioned lldb-dap-19 counts as lldb-dap, after the plain name and before codelldb",
       {{"PATH", at("bin-debian") + ":" + both}}, AdapterInfo{"lldb-dap", both + "/lldb-dap", {}, "stdio", "PATH"}},
      {"Debian's lldb-dap-19 alone", {{"PATH", at("bin-debian")}},
       AdapterInfo{"lldb-dap", at("bin-debian") + "/lldb-dap-19", {}, "stdio", "PATH"}},
      {"codelldb on the path is tcp", {{"PATH", at("bin-codelldb")}},
       AdapterInfo{"codelldb", at("bin-codelldb") + "/codelldb", {"--port", "0"}, "tcp", "PATH"}},
      {"a file that is not executable is passed over", {{"PATH", at("bin-plain") + "::" + at("bin-exec")}},
       AdapterInfo{"lldb-dap", at("bin-exec") + "/lldb-dap", {}, "stdio", "PATH"}},
      {"the greatest folder name wins byte-wise: 1.9.2 over 1.10.0", {{"HOME", at("home")}},
       AdapterInfo{"codelldb", at("home/.vscode/extensions/vadimcn.vscode-lldb-1.9.2/adapter/codelldb"), {"--port", "0"},
                   "tcp", "VS Code extension"}},
      {"USERPROFILE comes before HOME", {{"USERPROFILE", at("profile")}, {"HOME", at("home")}},
       AdapterInfo{"codelldb", at("profile/.vscode/extensions/vadimcn.vscode-lldb-0.1.0/adapter/codelldb"), {"--port", "0"},
                   "tcp", "VS Code extension"}},
      {"an empty USERPROFILE is no home", {{"USERPROFILE", ""}, {"HOME", at("home")}},
       AdapterInfo{"codelldb", at("home/.vscode/extensions/vadimcn.vscode-lldb-1.9.2/adapter/codelldb"), {"--port", "0"},
                   "tcp", "VS Code extension"}},
      {"a home without extensions", {{"HOME", at("bin-both")}}, std::nullopt},
      {"no home variable and nothing else", {{"PATH", at("nowhere")}}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto found = find(row.env);
    // Presence is compared first. That settles the rows expecting nothing, and it makes reading
    // row.found below valid whenever something was found.
    ASSERT_EQ(found.has_value(), row.found.has_value());
    if (found) {
      // Both sides go through to_json, so one comparison covers all that the JSON form carries.
      EXPECT_EQ(to_json(*found), to_json(*row.found));
    }
  }
}

// The environment names a custom adapter in every case, so finding the shipped one also proves
// that it comes before ZARN_DAP_ADAPTER.
TEST_F(Discovery, ShippedCodelldbWinsAndIsLookedUpBesideTheExecutable) {
  const std::map<std::string, std::string> env = {{"ZARN_DAP_ADAPTER", "/usr/bin/custom"}};
  struct Row {
    const char* why;
    // The three places are the resource folder, the executable folder project/build, and its
    // parent project.
    std::string planted;  // relative to the temp root
  };
  const Row rows[] = {
      {"under the resource folder", "resources/" + kShipped},
      {"beside the executable", "project/build/" + kShipped},
      {"in the project folder holding the build folder", "project/" + kShipped},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The path returned by the write is the one the discovery must report.
    auto file = root.write(row.planted, "", fs::perms::owner_all);
    auto found = find(env);
    ASSERT_TRUE(found);
    EXPECT_EQ(to_json(*found), to_json(AdapterInfo{"codelldb", file.string(), {"--port", "0"}, "tcp", "bundled"}));
    // Without this removal a file from an earlier row would still be there, and a later row could
    // find that one instead of its own.
    fs::remove(file);
  }

  // One planted in the folder the program runs from is never taken.
  auto cwd = fs::current_path();
  // The working folder belongs to the whole process, so the old one is saved before this change.
  fs::current_path(root.path());
  // This copy lies directly in the temporary root, which is the working folder now but also the
  // parent of "project". It must be missed on both counts: the working folder is not searched, and
  // the search above the executable stops after one level.
  root.write(kShipped, "", fs::perms::owner_all);
  auto found = find(env);
  // The old folder is restored before the assertion, since a failed ASSERT returns at once and
  // would leave later tests running in the temporary tree.
  fs::current_path(cwd);
  ASSERT_TRUE(found);
  // The source shows that no shipped adapter was taken and that the search went on to the
  // environment variable.
  EXPECT_EQ(found->source, "ZARN_DAP_ADAPTER");
}

}  // namespace
}  // namespace zarn::debugger
