// The code pane's file commands through the real dispatcher, on a fresh file
// tree per case: listings, reads at the size and binary limits, writes,
// creation, rename and deletion, and the exact texts of their failures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>

#include "editor/EditorCommands.hpp"
#include "editor/EditorTree.hpp"
#include "support/CallHarness.hpp"

namespace zarn::testing {
namespace {

namespace fs = std::filesystem;

// A case on a fresh tree: the call, then its answer and what it left behind.
struct FileCase {
  const char* why;
  const char* command;
  // Takes the tree because its paths exist only once the case has made one. It runs just before
  // the call, so it may also prepare the tree, as the mode case in Writing does.
  std::function<json(const EditorTree&)> args;
  // The whole answer must equal this text. It is built after the call from the same tree, so the
  // paths in it match those that were sent.
  std::function<json(const EditorTree&)> error;  // null: the call succeeds with null
  // Runs after failures as well as successes, so a refused command can be shown to have left the
  // files alone.
  std::function<void(const EditorTree&)> check = nullptr;
};

class EditorCommands : public ::testing::Test {
 protected:
  // A name the table does not route is recorded as a failure but does not stop the test. The
  // caller then gets a failed Answer to compare instead of an empty optional.
  Answer call(const std::string& name, json args) {
    auto answer = harness.call(table, name, std::move(args));
    EXPECT_TRUE(answer.has_value()) << name << " is not routed";
    return answer.value_or(Answer{false, json("<not routed>")});
  }
  // Keeps the order of the listing, so comparing the result with a vector checks the sorting as
  // well as the set of names.
  static std::vector<std::string> names(const json& listing) {
    std::vector<std::string> out;
    for (const auto& entry : listing["entries"]) out.push_back(entry["name"]);
    return out;
  }

  void run_cases(const std::vector<FileCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      // Made inside the loop, so a case that renames or deletes "a" cannot affect the next one,
      // and case order does not matter.
      EditorTree tree;
      auto answer = call(c.command, c.args(tree));
      // An empty std::function converts to false, which is how a case without an error text
      // selects the success branch.
      if (c.error) {
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value, c.error(tree));
      } else {
        EXPECT_TRUE(answer.ok) << answer.value;
        EXPECT_EQ(answer.value, nullptr);
      }
      if (c.check) c.check(tree);
    }
  }

  CallHarness harness;
  CommandTable table{{editor_commands()}};
};

TEST_F(EditorCommands, ListingOrderAndEntryKinds) {
  EditorTree tree;
  auto answer = call("editor_list_dir", {{"path", tree.root()}});
  ASSERT_TRUE(answer.ok) << answer.value;
  // The listing answers resolved paths. Without canonical() the comparison would fail wherever the
  // scratch folder is itself reached through a link.
  auto root = fs::canonical(tree.root()).string();
  EXPECT_EQ(answer.value["dir"], root);
  EXPECT_EQ(answer.value["parent"], fs::path(root).parent_path().string());
  // Folders come first, then everything else by lower-cased name. ".hidden" leads the second group
  // because '.' (0x2E) sorts before 'a' (0x61), and "B" is compared as "b". Both links sort among
  // the files, even link-to-z, whose target is a folder.
  EXPECT_EQ(names(answer.value), (std::vector<std::string>{"outside", "tree", "z", ".hidden", "a", "B", "C",
                                                           "dangling", "link-to-z"}));
  for (const auto& entry : answer.value["entries"]) {
    SCOPED_TRACE(entry.dump());
    // Entry paths are built on the resolved folder, and a link's entry carries the link's own
    // path, not that of its target.
    EXPECT_EQ(entry["path"], root + "/" + entry["name"].get<std::string>());
    if (entry["name"] == "link-to-z") {
      EXPECT_EQ(entry["is_dir"], false) << "a link is never a folder here";
      EXPECT_EQ(entry["size"], 1) << "the link's own size: its target text \"z\"";
    }
    // A folder reports size 0 although z holds a file; "B" below reports the two bytes of "bb".
    if (entry["name"] == "z") EXPECT_EQ(entry["size"], 0);
    if (entry["name"] == "B") EXPECT_EQ(entry["size"], 2);
  }
}

TEST_F(EditorCommands, ListingWhichFolder) {
  EditorTree tree;
  ::setenv("USERPROFILE", (tree / "z").c_str(), 1);
  // The test points USERPROFILE at z, so this one path is the expected answer both for the rows
  // that fall back to the home folder and for the link whose target is z.
  auto z = fs::canonical(tree / "z").string();
  struct Row {
    const char* why;
    json args;
    bool ok;
    // The "dir" of a listing, or the whole error value. The two failures quote different paths: a
    // missing folder appears as it was given, while an existing file appears in its resolved form.
    json dir_or_error;
  } rows[] = {
      {"no path lists the home folder", json::object(), true, z},
      {"null path", {{"path", nullptr}}, true, z},
      {"empty path", {{"path", ""}}, true, z},
      {"blank path", {{"path", " \t "}}, true, z},
      {"a link to a folder lists its target", {{"path", tree / "link-to-z"}}, true, z},
      {"a missing folder", {{"path", tree / "missing"}}, false, "not a directory: " + tree / "missing"},
      {"a file", {{"path", tree / "a"}}, false, "not a directory: " + fs::canonical(tree / "a").string()},
      {"a leading tilde is not expanded", {{"path", "~"}}, false, "not a directory: ~"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = call("editor_list_dir", row.args);
    EXPECT_EQ(answer.ok, row.ok);
    // On failure the value is the error text itself and has no "dir" member, so the row decides
    // which of the two is compared.
    EXPECT_EQ(row.ok ? answer.value["dir"] : answer.value, row.dir_or_error);
  }
  ::unsetenv("USERPROFILE");
  // The file system root has no folder above it, so "parent" is null instead of "/" again.
  auto root = call("editor_list_dir", {{"path", "/"}});
  EXPECT_EQ(root.value["dir"], "/");
  EXPECT_EQ(root.value["parent"], nullptr);
}

TEST_F(EditorCommands, HomeFolderChoice) {
  struct Row {
    const char* why;
    // Null and "" are different cases: an unset variable passes the choice on to the next source,
    // while an empty USERPROFILE is taken as it is and gives an empty home even though HOME is
    // set.
    const char* userprofile;  // null: unset
    const char* home;
    std::string expected;
  } rows[] = {
      {"USERPROFILE first", "/profile", "/home/u", "/profile"},
      {"USERPROFILE set but empty", "", "/home/u", ""},
      {"HOME next", nullptr, "/home/u", "/home/u"},
      {"the working folder last", nullptr, nullptr, fs::current_path().string()},
  };
  // Copied into a string before the loop, because the pointer from getenv may not outlive the
  // setenv and unsetenv calls below. The environment belongs to the whole process, so later tests
  // would see what is left in it.
  std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row sets or clears both variables, so no value from the row before can leak into this
    // one.
    row.userprofile ? ::setenv("USERPROFILE", row.userprofile, 1) : ::unsetenv("USERPROFILE");
    row.home ? ::setenv("HOME", row.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(call("editor_home_dir", json::object()).value, row.expected);
  }
  ::unsetenv("USERPROFILE");
  ::setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(EditorCommands, ReadingAtTheLimits) {
  // 8 MiB, 8388608 bytes. The limit itself is still read; 8388609 bytes are not.
  constexpr std::size_t kLimit = 8 * 1024 * 1024;
  // 9000 bytes reach past offset 8192, so both NULs lie inside the file. Offset 8191 is the last
  // of the first 8192 bytes and counts for the binary test; offset 8192 is the first that does
  // not.
  std::string nul_at_8191(9000, 'x'), nul_at_8192(9000, 'x');
  nul_at_8191[8191] = '\0';
  nul_at_8192[8192] = '\0';
  struct Row {
    const char* why;
    std::string bytes;  // written to the file "f" (none for the rows that name other paths)
    bool binary, too_large;
    // 0 for binary and too large files, which still answer successfully: the flags tell the page
    // why the text is empty, and they also set such a file apart from one that really is empty.
    std::size_t text_size;
  } rows[] = {
      {"plain text", "hello\n", false, false, 6},
      {"a NUL at offset 8191 is binary", nul_at_8191, true, false, 0},
      {"a first NUL at offset 8192 is text", nul_at_8192, false, false, 9000},
      {"exactly the limit is read", std::string(kLimit, 'a'), false, false, kLimit},
      {"one byte more is too large", std::string(kLimit + 1, 'a'), false, true, 0},
      {"an empty file", "", false, false, 0},
  };
  EditorTree tree;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Truncates "f" before writing, so the single tree can serve all rows without bytes left over
    // from a longer one.
    put(tree / "f", row.bytes);
    auto answer = call("editor_read_file", {{"path", tree / "f"}});
    ASSERT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(answer.value["path"], tree / "f");
    EXPECT_EQ(answer.value["binary"], row.binary);
    EXPECT_EQ(answer.value["too_large"], row.too_large);
    // The size on disk, also when the text is withheld: the row past the limit still reports
    // 8388609.
    EXPECT_EQ(answer.value["size"], row.bytes.size());
    EXPECT_EQ(answer.value["text"].get<std::string>().size(), row.text_size);
  }
}

TEST_F(EditorCommands, ReadingTheFirstLines) {
  std::string no_break(100, 'x');
  std::string nul_early = "ab\ncd";
  // The NUL is put in afterwards because a std::string built from a plain literal would stop at it
  // and lose the rest.
  nul_early[1] = '\0';
  struct Row {
    const char* why;
    std::string bytes;
    // Counted in bytes, not lines. With 10, "one\ntwo\nthree\n" is read up to "one\ntwo\nth" and
    // then cut back to the last line break, which leaves the 8 bytes "one\ntwo\n".
    std::uint64_t head;
    // True only when the file is longer than the head: 8 bytes with a head of 8 are whole, 100
    // bytes with a head of 10 are not.
    bool partial, binary;
    std::string text;
  } rows[] = {
      {"a file within the head comes whole", "one\ntwo\n", 64, false, false, "one\ntwo\n"},
      {"exactly the head comes whole", "one\ntwo\n", 8, false, false, "one\ntwo\n"},
      {"the head ends after its last line break", "one\ntwo\nthree\n", 10, true, false, "one\ntwo\n"},
      {"a head without a line break is kept as read", no_break, 10, true, false, std::string(10, 'x')},
      {"a NUL within the head is binary", nul_early + std::string(100, 'y'), 20, true, true, ""},
  };
  EditorTree tree;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    put(tree / "f", row.bytes);
    auto answer = call("editor_read_file", {{"path", tree / "f"}, {"head", row.head}});
    ASSERT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(answer.value["partial"], row.partial);
    EXPECT_EQ(answer.value["binary"], row.binary);
    EXPECT_EQ(answer.value["text"], row.text);
    EXPECT_EQ(answer.value["size"], row.bytes.size()) << "the size is the whole file's";
  }
  // One byte past the limit. A head of 64 bytes would be cheap to read, but the size of the whole
  // file is what decides.
  put(tree / "big", std::string(8 * 1024 * 1024 + 1, 'a'));
  auto big = call("editor_read_file", {{"path", tree / "big"}, {"head", 64}});
  ASSERT_TRUE(big.ok);
  EXPECT_EQ(big.value["too_large"], true) << "a file past the editor's limit is refused whatever the head";
}

TEST_F(EditorCommands, ReadingWhatSitsAtThePath) {
  EditorTree tree;
  // 0xE9 opens a three-byte sequence in UTF-8, and nothing follows it here, so the byte is invalid
  // and is replaced by one U+FFFD (EF BF BD).
  put(tree / "latin1", "caf\xE9");
  // Nothing ever opens the writing end, so a plain blocking open for reading would hang the test.
  // The expected error shows that the kind of file is found out without waiting.
  ASSERT_EQ(::mkfifo((tree / "fifo").c_str(), 0600), 0);
  struct Row {
    const char* why;
    std::string path;
    bool ok;
    // The text, or the whole error. The NUL row gives its string a length of 3, since "\0/x" taken
    // as a C string would be empty and the path would simply be "a".
    json text_or_error;
  } rows[] = {
      {"Latin-1 bytes become U+FFFD", tree / "latin1", true, "caf\xEF\xBF\xBD"},
      {"through a link", tree / "tree/link-out/keep", true, "keep"},
      {"the path comes back as given", tree.root() + "/./a", true, "alpha\n"},
      {"a folder", tree / "z", false, "not a file: " + tree / "z"},
      {"a FIFO is refused without blocking", tree / "fifo", false, "not a file: " + tree / "fifo"},
      {"a missing file", tree / "missing", false, tree / "missing" + ": No such file or directory (os error 2)"},
      {"an embedded NUL", tree / "a" + std::string("\0/x", 3), false,
       tree / "a" + std::string("\0/x", 3) + ": file name contained an unexpected NUL byte"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = call("editor_read_file", {{"path", row.path}});
    EXPECT_EQ(answer.ok, row.ok);
    EXPECT_EQ(row.ok ? answer.value["text"] : answer.value, row.text_or_error);
    if (!row.ok) continue;
    // Unlike a listing, a read does not resolve the path it answers: "/./a" comes back with the
    // dot in it.
    EXPECT_EQ(answer.value["path"], row.path);
    // Bytes the text could not hold are said so: writing the text back would lose them.
    EXPECT_EQ(answer.value["invalid_utf8"], row.path == tree / "latin1");
  }
}

TEST_F(EditorCommands, ReadStampsWhatItRead) {
  EditorTree tree;
  auto whole = call("editor_read_file", {{"path", tree / "a"}});
  EXPECT_EQ(whole.value["stamp"]["size"], 6);
  // Written out as a literal, so a change in how the hash is computed fails here even when reads
  // and saves still agree with each other.
  EXPECT_EQ(whole.value["stamp"]["hash"], "b6a98d9ce9a2d9149288fa3df42d377c3e42737afdcdaf714e33c0a100b51060");
  put(tree / "long", "one\ntwo\nthree\n");
  // The file has 14 bytes, so a head of 5 reads only a part of it and no stamp is given.
  auto head = call("editor_read_file", {{"path", tree / "long"}, {"head", 5}});
  EXPECT_EQ(head.value["stamp"], nullptr) << "a part of the file is no stamp of it";
}

// A save that brings the stamp of its read writes only over what it read,
// and answers the stamp of what it wrote, ready for the next save.
TEST_F(EditorCommands, SavingOverWhatWasRead) {
  // Content decides, not size or time alone. "ALPHA\n" has the same 6 bytes in length as "alpha\n"
  // and is still refused, while "alpha\n" written again by another program lets the save through.
  struct Row {
    const char* why;
    std::function<void(const EditorTree&)> meanwhile;  // another program's change after the read
    bool overwrite;
    std::function<std::string(const EditorTree&)> error;  // null: saved
    // A folder at the path counts as no file too, so that row is empty like the deleted one.
    std::string left;                                      // "a" afterwards; empty: no file
  } rows[] = {
      {"nothing changed", [](auto&) {}, false, nullptr, "mine\n"},
      {"a line appended", [](auto& t) { put(t / "a", "alpha\nagent\n"); }, false,
       [](auto& t) { return "changed on disk: " + t / "a"; }, "alpha\nagent\n"},
      {"other bytes of the same size", [](auto& t) { put(t / "a", "ALPHA\n"); }, false,
       [](auto& t) { return "changed on disk: " + t / "a"; }, "ALPHA\n"},
      {"the same bytes written again", [](auto& t) { put(t / "a", "alpha\n"); }, false, nullptr, "mine\n"},
      {"deleted", [](auto& t) { fs::remove(t / "a"); }, false, [](auto& t) { return "deleted on disk: " + t / "a"; },
       ""},
      {"a folder in its place", [](auto& t) { fs::remove(t / "a"), fs::create_directory(t / "a"); }, false,
       [](auto& t) { return "changed on disk: " + t / "a"; }, ""},
      {"changed, told to overwrite", [](auto& t) { put(t / "a", "alpha\nagent\n"); }, true, nullptr, "mine\n"},
      {"deleted, told to write it again", [](auto& t) { fs::remove(t / "a"); }, true, nullptr, "mine\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EditorTree tree;
    // The read must come before the change: its stamp describes the original "alpha\n", which the
    // save then compares with what is on disk.
    auto read = call("editor_read_file", {{"path", tree / "a"}});
    row.meanwhile(tree);
    json args{{"path", tree / "a"}, {"contents", "mine\n"}, {"expected", read.value["stamp"]}};
    // Left out, not sent as false, when the row does not ask for it, so these rows also cover the
    // default.
    if (row.overwrite) args["overwrite"] = true;
    auto saved = call("editor_write_file", args);
    EXPECT_EQ(fs::is_regular_file(tree / "a") ? slurp(tree / "a") : "", row.left);
    if (row.error) {
      EXPECT_FALSE(saved.ok);
      EXPECT_EQ(saved.value, row.error(tree));
      continue;
    }
    ASSERT_TRUE(saved.ok) << saved.value;
    auto again = call("editor_read_file", {{"path", tree / "a"}});
    // This lets the page save again without reading first: the answer can be sent as the next
    // "expected".
    EXPECT_EQ(saved.value, again.value["stamp"]) << "the answer is the stamp a read now gives";
  }
}

TEST_F(EditorCommands, SaveArgumentsThatAreNoStamp) {
  EditorTree tree;
  struct Row {
    // Only the arguments under test; the loop adds a valid path and contents. The second row
    // brings a complete stamp, so "overwrite" is the only argument that can be at fault.
    json args;
    std::string error;
  } rows[] = {
      {{{"expected", {{"size", 6}}}},
       "invalid args `expected` for command `editor_write_file`: map, expected a file stamp {size, mtime, hash}"},
      {{{"expected", {{"size", 6}, {"mtime", "1"}, {"hash", "x"}}}, {"overwrite", "yes"}},
       "invalid args `overwrite` for command `editor_write_file`: string \"yes\", expected a boolean"},
  };
  for (const auto& row : rows) {
    json args = row.args;
    args["path"] = tree / "a";
    args["contents"] = "x";
    auto answer = call("editor_write_file", args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, row.error);
    // Arguments are checked before anything is written, so the file keeps its text.
    EXPECT_EQ(slurp(tree / "a"), "alpha\n");
  }
}

TEST_F(EditorCommands, Writing) {
  // Counts names containing ".zarn-", the mark of a save's temporary file. It looks at one folder
  // without descending, which is enough because the cases using it write to paths directly under
  // the root.
  auto leftovers = [](const std::string& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
      count += entry.path().filename().string().find(".zarn-") != std::string::npos;
    return count;
  };
  std::vector<FileCase> cases = {
      {"a new file in missing folders", "editor_write_file",
       [](auto& t) { return json{{"path", t / "new/deep/file.txt"}, {"contents", "caf\xC3\xA9"}}; }, nullptr,
       [](auto& t) { EXPECT_EQ(slurp(t / "new/deep/file.txt"), "caf\xC3\xA9"); }},
      {"replacing keeps the mode and leaves no temporary file", "editor_write_file",
       [](auto& t) {
         // Mode 0640, set before the save. A save that puts a new file in place of the old one has
         // to carry the mode over, or the file would end up with default permissions.
         fs::permissions(t / "a", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         return json{{"path", t / "a"}, {"contents", "new\n"}};
       },
       nullptr,
       [&](auto& t) {
         EXPECT_EQ(slurp(t / "a"), "new\n");
         EXPECT_EQ(fs::status(t / "a").permissions() & fs::perms::all,
                   fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         EXPECT_EQ(leftovers(t.root()), 0);
       }},
      {"through a link the link stays a link", "editor_write_file",
       [](auto& t) { return json{{"path", t / "tree/link-out/keep"}, {"contents", "changed"}}; }, nullptr,
       [](auto& t) {
         // The path runs through link-out, which points to ../outside. The link must survive, and
         // the new text must land in the folder it points to.
         EXPECT_TRUE(fs::is_symlink(t / "tree/link-out"));
         EXPECT_EQ(slurp(t / "outside/keep"), "changed");
       }},
      {"a U+FFFD read back is stored as UTF-8", "editor_write_file",
       [](auto& t) { return json{{"path", t / "a"}, {"contents", "caf\xEF\xBF\xBD"}}; }, nullptr,
       [](auto& t) { EXPECT_EQ(slurp(t / "a"), "caf\xEF\xBF\xBD"); }},
      {"a parent that is a file", "editor_write_file",
       [](auto& t) { return json{{"path", t / "a/x"}, {"contents", ""}}; },
       [](auto& t) { return json(t / "a/x" + ": Not a directory (os error 20)"); },
       [](auto& t) { EXPECT_EQ(slurp(t / "a"), "alpha\n"); }},
      {"a folder cannot be written", "editor_write_file",
       [](auto& t) { return json{{"path", t / "z"}, {"contents", "x"}}; },
       [](auto& t) { return json(t / "z" + ": Is a directory (os error 21)"); },
       [&](auto& t) {
         // The refused save must neither replace the folder nor leave its temporary file beside
         // it.
         EXPECT_TRUE(fs::is_directory(t / "z"));
         EXPECT_EQ(leftovers(t.root()), 0);
       }},
      {"contents are required", "editor_write_file", [](auto& t) { return json{{"path", t / "a"}}; },
       [](auto&) {
         return json("invalid args `contents` for command `editor_write_file`: command editor_write_file missing "
                     "required key contents");
       },
       [](auto& t) { EXPECT_EQ(slurp(t / "a"), "alpha\n"); }},
  };
  run_cases(cases);
}

TEST_F(EditorCommands, CreatingAndRenaming) {
  // Missing parent folders are made for new entries and for rename targets. A name already taken
  // is refused, and a dangling link counts as taken: opening it for writing would create the
  // "nowhere" it points to.
  std::vector<FileCase> cases = {
      {"a new empty file", "editor_create_entry", [](auto& t) { return json{{"path", t / "n.txt"}, {"isDir", false}}; },
       nullptr, [](auto& t) { EXPECT_EQ(fs::file_size(t / "n.txt"), 0u); }},
      {"a file in missing folders", "editor_create_entry",
       [](auto& t) { return json{{"path", t / "p/q/n.txt"}, {"isDir", false}}; }, nullptr,
       [](auto& t) { EXPECT_TRUE(fs::is_regular_file(t / "p/q/n.txt")); }},
      {"a folder with its ancestors", "editor_create_entry",
       [](auto& t) { return json{{"path", t / "x/y/z/"}, {"isDir", true}}; }, nullptr,
       [](auto& t) { EXPECT_TRUE(fs::is_directory(t / "x/y/z")); }},
      {"an existing file", "editor_create_entry", [](auto& t) { return json{{"path", t / "a"}, {"isDir", false}}; },
       [](auto& t) { return json("already exists: " + t / "a"); },
       [](auto& t) { EXPECT_EQ(slurp(t / "a"), "alpha\n"); }},
      {"an existing folder as a folder", "editor_create_entry",
       [](auto& t) { return json{{"path", t / "z"}, {"isDir", true}}; },
       [](auto& t) { return json("already exists: " + t / "z"); }},
      {"a dangling link is not written through", "editor_create_entry",
       [](auto& t) { return json{{"path", t / "dangling"}, {"isDir", false}}; },
       [](auto& t) { return json("already exists: " + t / "dangling"); },
       [](auto& t) { EXPECT_FALSE(fs::exists(t / "nowhere")); }},
      {"a rename", "editor_rename", [](auto& t) { return json{{"from", t / "a"}, {"to", t / "renamed"}}; }, nullptr,
       [](auto& t) {
         EXPECT_FALSE(fs::exists(t / "a"));
         EXPECT_EQ(slurp(t / "renamed"), "alpha\n");
       }},
      {"a rename into missing folders", "editor_rename",
       [](auto& t) { return json{{"from", t / "B"}, {"to", t / "m/n/B"}}; }, nullptr,
       [](auto& t) { EXPECT_EQ(slurp(t / "m/n/B"), "bb"); }},
      {"onto an existing file nothing moves", "editor_rename",
       [](auto& t) { return json{{"from", t / "B"}, {"to", t / "C"}}; },
       [](auto& t) { return json("target already exists: " + t / "C"); },
       [](auto& t) {
         // A plain POSIX rename would silently replace "C". Both files are read back to show that
         // neither was touched.
         EXPECT_EQ(slurp(t / "B"), "bb");
         EXPECT_EQ(slurp(t / "C"), "c");
       }},
      {"onto a dangling link nothing moves", "editor_rename",
       [](auto& t) { return json{{"from", t / "B"}, {"to", t / "dangling"}}; },
       [](auto& t) { return json("target already exists: " + t / "dangling"); },
       [](auto& t) {
         // is_symlink looks at the link itself. fs::exists follows it and would report false here,
         // so it could not show that the link is still there.
         EXPECT_TRUE(fs::is_symlink(t / "dangling"));
         EXPECT_EQ(slurp(t / "B"), "bb");
       }},
      {"a missing source", "editor_rename", [](auto& t) { return json{{"from", t / "gone"}, {"to", t / "g2"}}; },
       [](auto& t) { return json(t / "gone" + " \u2192 " + t / "g2" + ": No such file or directory (os error 2)"); }},
  };
  run_cases(cases);
}

TEST_F(EditorCommands, Deleting) {
  // The two root rows name the machine's real root, not the scratch tree, so the refusal has to
  // come before any removal. "z/.." leads back to the tree's own root, which is why that row
  // checks that "a" is still there.
  std::vector<FileCase> cases = {
      {"a file", "editor_delete", [](auto& t) { return json{{"path", t / "a"}}; }, nullptr,
       [](auto& t) { EXPECT_FALSE(fs::exists(t / "a")); }},
      {"a folder with everything in it, but not what its links point to", "editor_delete",
       [](auto& t) { return json{{"path", t / "tree"}}; }, nullptr,
       [](auto& t) {
         // symlink_status does not follow a link at the path, so it tells a removed entry from a
         // link whose target is gone. The keep file is reachable through tree/link-out, and it
         // survives only if the removal does not descend into links.
         EXPECT_FALSE(fs::exists(fs::symlink_status(t / "tree")));
         EXPECT_EQ(slurp(t / "outside/keep"), "keep");
       }},
      {"a link to a folder removes the link only", "editor_delete",
       [](auto& t) { return json{{"path", t / "link-to-z"}}; }, nullptr,
       [](auto& t) {
         EXPECT_FALSE(fs::exists(fs::symlink_status(t / "link-to-z")));
         // The folder behind the link keeps its file, so only the link was removed.
         EXPECT_EQ(slurp(t / "z/inside"), "in");
       }},
      {"a dangling link", "editor_delete", [](auto& t) { return json{{"path", t / "dangling"}}; }, nullptr,
       [](auto& t) { EXPECT_FALSE(fs::exists(fs::symlink_status(t / "dangling"))); }},
      {"the root folder is refused", "editor_delete", [](auto&) { return json{{"path", "/"}}; },
       [](auto&) { return json("/: refusing to delete the root folder"); }},
      {"a path that names the root", "editor_delete", [](auto&) { return json{{"path", "/tmp/.."}}; },
       [](auto&) { return json("/tmp/..: refusing to delete the root folder"); }},
      {"a final .. is refused", "editor_delete", [](auto& t) { return json{{"path", t / "z/.."}}; },
       [](auto& t) { return json(t / "z/.." + ": refusing to delete \".\" or \"..\""); },
       [](auto& t) { EXPECT_TRUE(fs::exists(t / "a")); }},
      {"a missing path", "editor_delete", [](auto& t) { return json{{"path", t / "missing"}}; },
       [](auto& t) { return json(t / "missing" + ": No such file or directory (os error 2)"); }},
  };
  run_cases(cases);
}

}  // namespace
}  // namespace zarn::testing
