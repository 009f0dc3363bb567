// The "zarnext" handler called directly, as the window layer calls it: the
// paths and escapes a frame may send, content types, header order, the
// id-to-folder map's life, and the log lines.
#include <gtest/gtest.h>

#include <mutex>

#include "ExtensionFixtures.hpp"
#include "extensions/ExtensionFiles.hpp"
#include "extensions/ExtensionState.hpp"
#include "extensions/ExtensionStore.hpp"
#include "extensions/FileScheme.hpp"
#include "extensions/PageHost.hpp"
#include "framework/core/Log.hpp"
#include "support/CallHarness.hpp"
#include "support/ScratchDir.hpp"
#include "extensions/ExtensionCommands.hpp"

namespace zarn {
namespace extensions {
namespace {

namespace fs = std::filesystem;
using testing::make_extension;
using testing::write_file;

// Serves files from scratch extension folders and checks the status, headers, body and log lines
// of the answers. SetUp writes the folders and installs CapturedLog, and get wraps an address in a
// request and hands it to serve_extension_file with the harness app. The app keeps an id-to-folder
// map from the first request on, so folders made later in a test stay unseen until ext_remove
// clears it. CapturedLog records messages under a mutex for exact comparison afterwards. Other
// tests cover percent_decode, page_host, the read_extension_file command and open_extensions_dir
// on their own.
class CapturedLog : public log::Backend {
 public:
  // Nothing is filtered, because LogLines looks for a line at level 4 as well as one at level 2.
  bool enabled(log::Level, std::string_view) const override { return true; }
  void write(log::Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::to_string(static_cast<int>(level)) + " " + std::string(target) + " " + std::string(message));
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    // Returned as a copy made under the lock, so the caller can search it while more lines are
    // written.
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Fixture with a valid extension in an opaque origin, an invalid one and one with its own origin,
// rebuilt in a fresh scratch folder for each test.
class FileSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto demo = make_extension(user_root, "demo", "com.x.demo");
    write_file(demo / "app.js", "export const x = 1;");
    write_file(demo / "img one.png", "PNG");
    write_file(demo / "STYLE.CSS", "p{}");
    // The explicit length keeps all three bytes; without it the string would end at the leading
    // NUL and the file would be empty.
    write_file(demo / "data.bin", std::string("\0\1\2", 3));
    write_file(demo / ".htaccess", "deny");
    write_file(demo / "empty.txt", "");
    write_file(demo / "sub/page.html", "<p>sub</p>");
    // A lone E9 byte is é in Latin-1 but an unfinished sequence in UTF-8, which makes
    // read_extension_file refuse the file.
    write_file(demo / "latin1.txt", "caf\xE9");
    // The link stays inside the folder, so it may be served; its .txt name and .js target show
    // which of the two sets the type.
    fs::create_symlink(demo / "app.js", demo / "script-link.txt");
    // A real file beside the extension folders, so a 404 for ../outside.txt comes from leaving the
    // folder and not from a missing file.
    write_file(user_root / "outside.txt", "outside");
    auto broken = user_root / "broken";
    // Version 1 is not of the form x.y.z, so the extension is invalid although its entry page
    // exists.
    write_file(broken / "extension.json", R"({"id":"com.x.broken","name":"B","version":"1","entry":"index.html"})");
    write_file(broken / "index.html", "never served");
    auto own = make_extension(user_root, "own", "com.x.Own");
    // Replaces the manifest just written to add embeds, which gives the pages an origin of their
    // own; index.html stays as make_extension wrote it.
    write_file(own / "extension.json",
               R"({"id":"com.x.Own","name":"Own","version":"1.0.0","entry":"index.html","permissions":["embeds"]})");
    log::install(captured);
  }
  void TearDown() override { log::install(nullptr); }

  SchemeResponse get(const std::string& uri, bool main_view = true) {
    SchemeRequest request;
    request.uri = uri;
    request.from_main_view = main_view;
    return serve_extension_file(harness.app(), request);
  }

  // Declared first because user_root and harness are built from its path, in order of declaration,
  // and it outlives both.
  testing::ScratchDir scratch;
  fs::path user_root = scratch / "data/extensions";
  testing::ExtensionHarness harness{AppPaths{scratch / "data", std::nullopt, std::nullopt, std::nullopt, scratch.path()}};
  std::shared_ptr<CapturedLog> captured = std::make_shared<CapturedLog>();
};

struct ServeCase {
  const char* why;
  const char* uri;
  int status;
  const char* type;  // Content-Type when served
  // Null in a served row skips the comparison: data.bin starts with NUL, which a C string cannot
  // carry.
  const char* body;  // when served
};

// "com.x.demo" runs in an opaque origin; "com.x.Own" asks for one of its own.
const ServeCase kServe[] = {
    {"the bare id serves index.html", "zarnext://com.x.demo/com.x.demo", 200, "text/html; charset=utf-8",
     "<p>com.x.demo</p>"},
    {"a trailing slash too", "zarnext://com.x.demo/com.x.demo/", 200, "text/html; charset=utf-8", "<p>com.x.demo</p>"},
    {"extra leading slashes are dropped", "zarnext://com.x.demo//com.x.demo/app.js", 200,
     "text/javascript; charset=utf-8", "export const x = 1;"},
    {"the query is ignored", "zarnext://com.x.demo/com.x.demo/index.html?v=1.0.0", 200, "text/html; charset=utf-8",
     "<p>com.x.demo</p>"},
    {"an escaped blank", "zarnext://com.x.demo/com.x.demo/img%20one.png", 200, "image/png", "PNG"},
    {"an escaped id", "zarnext://com.x.demo/com%2Ex%2Edemo/app.js", 200, "text/javascript; charset=utf-8",
     "export const x = 1;"},
    {"a nested file", "zarnext://com.x.demo/com.x.demo/sub/page.html", 200, "text/html; charset=utf-8", "<p>sub</p>"},
    {"the extension is lower-cased", "zarnext://com.x.demo/com.x.demo/STYLE.CSS", 200, "text/css; charset=utf-8",
     "p{}"},
    {"an unknown extension", "zarnext://com.x.demo/com.x.demo/data.bin", 200, "application/octet-stream", nullptr},
    {"a name that is only an extension", "zarnext://com.x.demo/com.x.demo/.htaccess", 200,
     "application/octet-stream", "deny"},
    {"a link is typed by its target's name", "zarnext://com.x.demo/com.x.demo/script-link.txt", 200,
     "text/javascript; charset=utf-8", "export const x = 1;"},
    {"an empty file", "zarnext://com.x.demo/com.x.demo/empty.txt", 200, "text/plain; charset=utf-8", ""},
    {"an upper-case letter is escaped in the host", "zarnext://com.x.%4Fwn/com.x.Own/", 200,
     "text/html; charset=utf-8", "<p>com.x.Own</p>"},
    {"escaped dots leave the folder", "zarnext://com.x.demo/com.x.demo/%2e%2e/outside.txt", 404, nullptr, nullptr},
    {"plain dots leave the folder", "zarnext://com.x.demo/com.x.demo/../outside.txt", 404, nullptr, nullptr},
    {"an escaped NUL", "zarnext://com.x.demo/com.x.demo/index.html%00.png", 404, nullptr, nullptr},
    {"a folder is not a file", "zarnext://com.x.demo/com.x.demo/sub", 404, nullptr, nullptr},
    {"a missing file", "zarnext://com.x.demo/com.x.demo/nope.js", 404, nullptr, nullptr},
    {"an unknown id", "zarnext://com.x.other/com.x.other/index.html", 404, nullptr, nullptr},
    {"an invalid extension is never served", "zarnext://com.x.broken/com.x.broken/index.html", 404, nullptr, nullptr},
    {"an empty id", "zarnext://com.x.demo/", 404, nullptr, nullptr},
    {"an absolute path after the id", "zarnext://com.x.demo/com.x.demo//etc/passwd", 404, nullptr, nullptr},
    // A page may name only its own extension's files, so no origin reads
    // another extension's files as its own.
    {"another extension's host", "zarnext://com.x.demo/com.x.Own/index.html", 404, nullptr, nullptr},
    {"the address all extensions once shared", "zarnext://localhost/com.x.demo/index.html", 404, nullptr, nullptr},
    {"the host lower-cased, as the engine forms the origin", "zarnext://com.x.own/com.x.Own/", 404, nullptr, nullptr},
    {"an upper-case letter left bare", "zarnext://com.x.Own/com.x.Own/", 404, nullptr, nullptr},
    {"a host with a user", "zarnext://x@com.x.demo/com.x.demo/", 404, nullptr, nullptr},
    {"a host with a port", "zarnext://com.x.demo:1/com.x.demo/", 404, nullptr, nullptr},
    {"no host at all", "/com.x.demo/index.html", 404, nullptr, nullptr},
};

// The rows share one app, so the first request builds the id-to-folder map and later rows look ids
// up in it.
TEST_F(FileSchemeTest, RequestsFromTheMainView) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  for (const auto& c : kServe) {
    SCOPED_TRACE(c.why);
    auto response = get(c.uri);
    EXPECT_EQ(response.status, c.status);
    if (c.status == 200) {
      // Only a page in an opaque origin is given CORS, for its own files.
      bool opaque = std::string_view(c.uri).find("Own") == std::string_view::npos;
      // Built in the order the handler must use, because the vectors are compared element by
      // element; a swapped or additional header fails.
      Headers expected{{"Content-Type", c.type}};
      if (opaque) expected.emplace_back("Access-Control-Allow-Origin", "null");
      expected.emplace_back("X-Content-Type-Options", "nosniff");
      EXPECT_EQ(response.headers, expected);
      if (c.body) {
        EXPECT_EQ(std::string(response.body.begin(), response.body.end()), c.body);
      }
    } else {
      EXPECT_TRUE(response.headers.empty());
      EXPECT_TRUE(response.body.empty());
    }
  }
}

// Each upper-case letter becomes its hex escape, O as %4F, so ids that differ only in case keep
// different hosts even after the engine lower-cases them. The exact id localhost has its l escaped
// as %6C, while localhost2 passes unchanged.
TEST(PageHost, Table) {
  struct Row {
    const char* id;
    const char* host;
  } rows[] = {{"com.x.demo", "com.x.demo"}, {"my_ext-1.0", "my_ext-1.0"}, {"com.x.Own", "com.x.%4Fwn"},
              {"AZ", "%41%5A"},             {"localhost", "%6Cocalhost"}, {"Localhost", "%4Cocalhost"},
              {"localhost2", "localhost2"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(page_host(row.id), row.host);
  }
}

TEST_F(FileSchemeTest, OtherViewsAreNeverAnswered) {
  // The main view gets 200 for this page, so the flag alone causes the 404.
  auto response = get("zarnext://com.x.demo/com.x.demo/index.html", false);
  EXPECT_EQ(response.status, 404);
  EXPECT_TRUE(response.body.empty());
}

// Lines are matched whole. A served file is logged without its query and with its size in bytes; a
// refused path is logged with its escapes as they were sent.
TEST_F(FileSchemeTest, LogLines) {
  get("zarnext://com.x.demo/com.x.demo/empty.txt?v=2");
  get("zarnext://com.x.demo/com.x.demo/%2e%2e/outside.txt");
  auto lines = captured->lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "4 zarnholt::ext zarnext 200 /com.x.demo/empty.txt (0 bytes)"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "2 zarnholt::ext zarnext 404 /com.x.demo/%2e%2e/outside.txt"),
            lines.end());
}

TEST_F(FileSchemeTest, TheMapIsReusedUntilARemovalClearsIt) {
  ASSERT_EQ(get("zarnext://com.x.demo/com.x.demo/").status, 200);  // lists: the map now exists
  // Valid and on disk, but newer than the map, so it is unknown until the map is rebuilt.
  make_extension(user_root, "late", "com.x.late");
  EXPECT_EQ(get("zarnext://com.x.late/com.x.late/").status, 404) << "a miss in the map does not list again";
  make_extension(user_root, "gone", "com.x.gone");
  CommandTable table{{extension_commands()}};
  auto removed = harness.call(table, "ext_remove", json{{"id", "com.x.gone"}});
  ASSERT_TRUE(removed && removed->ok) << removed->error();
  EXPECT_EQ(get("zarnext://com.x.late/com.x.late/").status, 200) << "after a removal the next request lists again";
}

// A % without two hex digits after it is copied as it is and decoding goes on with the next
// character: in %%41 the first % stays and %41 gives A. A plus sign does not become a blank, and
// the byte FF, invalid in UTF-8, turns into U+FFFD, which is EF BF BD.
TEST(PercentDecode, Table) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {{"%41%62", "Ab"},     {"a+b", "a+b"},        {"%4", "%4"},          {"%zz1", "%zz1"},
              {"100%", "100%"},     {"%C3%A9", "\xC3\xA9"}, {"%FF", "\xEF\xBF\xBD"}, {"%2e%2E", ".."},
              {"%%41", "%A"},       {"", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(percent_decode(row.in), row.out);
  }
}

// The command answers an empty path and a path leaving the folder with the same message, and
// treats an invalid extension like an unknown id.
TEST_F(FileSchemeTest, ReadExtensionFile) {
  CommandTable table{{extension_commands()}};
  struct Row {
    const char* why;
    const char* id;
    const char* rel;
    bool ok;
    const char* expected;
  } rows[] = {
      {"a text file", "com.x.demo", "app.js", true, "export const x = 1;"},
      {"an empty path", "com.x.demo", "", false, "file not found or path escapes the extension folder"},
      {"a path leaving the folder", "com.x.demo", "../outside.txt", false,
       "file not found or path escapes the extension folder"},
      {"an unknown id", "com.x.none", "app.js", false, "no valid extension with id com.x.none"},
      {"an invalid extension", "com.x.broken", "index.html", false, "no valid extension with id com.x.broken"},
      {"bytes that are not UTF-8", "com.x.demo", "latin1.txt", false, "stream did not contain valid UTF-8"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = harness.call(table, "read_extension_file", json{{"id", row.id}, {"rel", row.rel}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->ok, row.ok);
    EXPECT_EQ(row.ok ? answer->value.get<std::string>() : answer->error(), row.expected);
  }
}

// The opener is passed in, so the test records the path and no file manager starts.
TEST_F(FileSchemeTest, OpenExtensionsDirHandsTheUserRootToTheOpener) {
  std::vector<fs::path> opened;
  auto ok = open_extensions_dir(harness.app(), [&](const fs::path& p) -> std::expected<void, std::string> {
    opened.push_back(p);
    return {};
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(opened, std::vector<fs::path>{user_root});
  auto failed = open_extensions_dir(harness.app(), [](const fs::path&) -> std::expected<void, std::string> {
    return std::unexpected("no handler");
  });
  EXPECT_EQ(failed.error(), "no handler");
  testing::ExtensionHarness no_data;
  // This opener would succeed, so the error must come from resolving the folder.
  auto none = open_extensions_dir(no_data.app(), [](const fs::path&) -> std::expected<void, std::string> { return {}; });
  EXPECT_EQ(none.error(), "could not resolve the extensions directory");
}

}  // namespace
}  // namespace extensions
}  // namespace zarn
