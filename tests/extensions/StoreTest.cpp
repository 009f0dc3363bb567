// Catalog, install and removal against a loopback https server that serves
// archives made by the test; every case looks at the disk afterwards.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ExtensionFixtures.hpp"
#include "extensions/ExtensionStore.hpp"
#include "extensions/ZipInstall.hpp"
#include "support/CallHarness.hpp"
#include "support/LoopbackServer.hpp"
#include "support/ScratchDir.hpp"
#include "extensions/ExtensionCommands.hpp"

namespace zarn {
namespace extensions {
namespace {

namespace fs = std::filesystem;
using testing::make_zip;
using testing::read_file;
using testing::ScriptedReply;
using testing::write_file;
using testing::ZipEntry;

// Runs the extension commands against servers inside the test process and compares exact error
// texts, the returned records and the folders left behind. A case usually puts archive bytes into
// files_ through serve, then calls install, whose request comes back to route on the server side.
// Limits are shared with the app through limits_, so a case can tighten a cap or a timeout after
// the fixture is built. The user root is shared by the rows of a table too, so tables whose rows
// could affect one another clear it first.
constexpr const char* kDash = "\xE2\x80\x94";

std::string demo_manifest(const std::string& id) { return testing::manifest_text(id); }

// The marker ends up in index.html, so reading that file back tells which archive was installed.
std::vector<ZipEntry> demo_entries(const std::string& id, const std::string& marker = "v1") {
  return {{"extension.json", demo_manifest(id)}, {"index.html", "<p>" + marker + "</p>"}};
}

// Member order matters. The scratch folder comes first because the paths and the authority are
// built from it, and release_ comes before hold_, which is made from it. The servers come last, so
// they are destroyed before the mutex, files and future that route uses.
class StoreTest : public ::testing::Test {
 protected:
  // The app is given the same StoreLimits object that limits_ points to, not a copy; later changes
  // made through limits_ reach the next command.
  void SetUp() override {
    auto limits = std::make_shared<StoreLimits>();
    // Loopback answers in milliseconds, but a loaded machine can take seconds:
    // a limit only bounds a test that goes wrong.
    limits->connect_timeout_ms = 30'000;
    limits->download_timeout_ms = 30'000;
    limits->catalog_timeout_ms = 30'000;
    // Makes the certificate of the loopback server acceptable; the trust test clears this field to
    // see the same download refused.
    limits->ca_file = authority.ca_file();
    limits_ = limits;
    harness.app().state().manage(limits);
  }

  // Serves `bytes` at /<name>.
  std::string serve(const std::string& name, std::string bytes) {
    // The lock pairs with the one in route, which looks files up while a test may still be adding
    // them.
    std::lock_guard lock(mutex_);
    files_["/" + name] = std::move(bytes);
    return server.url("/" + name);
  }

  // Turns an unknown command into a failed answer, so callers can read ok and error() without
  // first checking an optional.
  testing::Answer install(const std::string& url, const std::string& sha256, const std::string& id) {
    auto answer = harness.call(table, "ext_install", json{{"url", url}, {"sha256", sha256}, {"id", id}});
    return answer.value_or(testing::Answer{false, json("unknown command")});
  }
  // The checksum is taken from the very bytes served, so it matches even for a broken archive and
  // the failure under test comes from a later step.
  testing::Answer install_bytes(const std::string& id, const std::string& bytes) {
    return install(serve(id + ".zip", bytes), sha256_hex(bytes), id);
  }

  // Fixed paths give scripted faults; any other path is looked up in files_, and one that was
  // never served gives 404.
  ScriptedReply route(const testing::RecordedRequest& r) {
    ScriptedReply reply;
    if (r.target == "/catalog-500") reply.status = 500, reply.reason = "Oops";
    else if (r.target == "/stall") {
      // 900 bytes stay under the 1000-byte cap set in DownloadFailures, so after the first 100
      // bytes only the time limit can end this download.
      reply.body = std::string(900, 'z');
      reply.stall = ScriptedReply::Stall::MidBody;
      reply.bytes_before_stall = 100;
    } else if (r.target == "/redirect-file") {
      reply.status = 302, reply.reason = "Found";
      reply.headers = {{"Location", "file:///etc/passwd"}};
    } else if (r.target == "/redirect-http") {
      reply.status = 302, reply.reason = "Found";
      // Points at the plain http server, whose request count then shows whether the redirect was
      // followed.
      reply.headers = {{"Location", plain.url("/catalog.json")}};
    } else if (r.target == "/hold") {
      // Blocks this request until the test sets release_. The mutex is not held here, so other
      // paths can still be answered and serve can still be called.
      hold_.wait();
      reply.body = held_body_;
    } else {
      std::lock_guard lock(mutex_);
      auto it = files_.find(r.target);
      if (it == files_.end()) reply.status = 404, reply.reason = "Not Found";
      else reply.body = it->second;
    }
    return reply;
  }

  testing::ScratchDir scratch;
  fs::path user_root = scratch / "data/extensions";
  testing::ExtensionHarness harness{
      AppPaths{scratch / "data", std::nullopt, scratch / "resources", std::nullopt, scratch.path()}};
  CommandTable table{{extension_commands()}};
  std::shared_ptr<StoreLimits> limits_;
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::promise<void> release_;
  // Shared because /hold is requested more than once: after release_ is set, wait returns at once
  // for later requests, where a second set_value would throw.
  std::shared_future<void> hold_ = release_.get_future().share();
  std::string held_body_;
  testing::TestAuthority authority{scratch.path(), "store"};
  testing::LoopbackServer server{[this](const testing::RecordedRequest& r) { return route(r); }, &authority};
  // Plain http: no request may ever reach it.
  testing::LoopbackServer plain{[](const testing::RecordedRequest&) { return ScriptedReply{}; }};
};

// The checksum "00" can never match, but that plays no part here: a refused id must end the
// install before the network is used, as the zero request count confirms.
TEST_F(StoreTest, UnsafeIdsAreRefusedBeforeAnyRequest) {
  const char* ids[] = {"", ".", "..", "a/b", ".hidden", "a b", "\xC3\xA9t\xC3\xA9"};
  // One byte over the limit. The 128-byte id below is accepted and gets as far as a 404, which
  // fixes the boundary from both sides.
  std::string long_id(129, 'a');
  std::vector<std::string> all(std::begin(ids), std::end(ids));
  all.push_back(long_id);
  for (const auto& id : all) {
    SCOPED_TRACE(id);
    auto answer = install(server.url("/x.zip"), "00", id);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error(), "unsafe extension id: " + id);
  }
  EXPECT_EQ(server.request_count(), 0u);
  std::string longest(128, 'a');
  auto answer = install(server.url("/missing.zip"), "00", longest);
  EXPECT_EQ(server.request_count(), 1u) << "a 128-byte id goes on to the download";
  EXPECT_EQ(answer.error(), "download failed: HTTP status client error (404 Not Found) for url (" +
                                server.url("/missing.zip") + ")");
  // An empty checksum makes the install fail one step after the id check and the download, so a
  // checksum error proves that "_x" was let through.
  EXPECT_TRUE(install(serve("a.zip", make_zip(demo_entries("a"))), "", "_x").error().starts_with("checksum"))
      << "looser than the manifest rules: \"_x\" passes the id check";
}

// The dot-prefixed ".installing" folder is the working copy; a finished install must leave only
// the final folder. One recorded request shows that the archive is fetched once.
TEST_F(StoreTest, InstallsAndReturnsTheRecord) {
  auto bytes = make_zip(demo_entries("com.x.demo"));
  auto answer = install_bytes("com.x.demo", bytes);
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.value["id"], "com.x.demo");
  EXPECT_EQ(answer.value["valid"], true);
  EXPECT_EQ(answer.value["source"], "user");
  EXPECT_EQ(answer.value["dir"], (user_root / "com.x.demo").string());
  EXPECT_EQ(read_file(user_root / "com.x.demo/index.html"), "<p>v1</p>");
  EXPECT_FALSE(fs::exists(user_root / ".com.x.demo.installing"));
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("user-agent"), "Zarn/1.0.0");
}

// Accepted forms differ from the digest only in letter case or surrounding blanks. The wrong
// digest keeps the first 63 of 64 digits and changes the last, so a comparison that stopped early
// would be caught.
TEST_F(StoreTest, ChecksumForms) {
  auto bytes = make_zip(demo_entries("com.x.sum"));
  auto digest = sha256_hex(bytes);
  std::string upper = digest;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto url = serve("sum.zip", bytes);
  struct Row {
    const char* why;
    std::string given;
    bool ok;
  } rows[] = {
      {"upper case", upper, true},
      {"surrounding blanks", "  " + digest + "\n", true},
      {"blank never matches", "   ", false},
      {"one digit off", digest.substr(0, 63) + (digest[63] == '0' ? "1" : "0"), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Without this, the folder installed by an accepted row would still be there and break the
    // "does not exist" checks of the rows after it.
    fs::remove_all(user_root);
    auto answer = install(url, row.given, "com.x.sum");
    EXPECT_EQ(answer.ok, row.ok) << answer.error();
    if (!row.ok) {
      // The message shows the checksum after trimming. Three blanks become an empty text between
      // "expected " and the comma, while the other failing row has no blanks to lose.
      std::string trimmed = row.given.find_first_not_of(" \n") == std::string::npos ? "" : row.given;
      EXPECT_EQ(answer.error(), std::string("checksum mismatch ") + kDash + " refusing to install (expected " + trimmed +
                                    ", got " + digest + ")");
      EXPECT_FALSE(fs::exists(user_root / "com.x.sum"));
      EXPECT_FALSE(fs::exists(user_root / ".com.x.sum.installing")) << "nothing is written before the check";
    }
  }
}

// All rows pass "00" as checksum and none may report a mismatch: each has to fail during the
// download, before the digest is compared.
TEST_F(StoreTest, DownloadFailures) {
  // Only the stalled body meets the short time limit: a loaded machine may take
  // longer than that to answer the other rows, which must fail for their own reason.
  constexpr int kShortLimitMs = 400;
  constexpr int kGenerousLimitMs = 30'000;
  // Small enough for the 5000-byte body of big.zip to exceed it while the 900-byte stalled body
  // does not.
  limits_->archive_max_bytes = 1000;
  struct Row {
    const char* why;
    std::string url;
    std::string error_prefix;
    int timeout_ms = kGenerousLimitMs;
  } rows[] = {
      {"404", server.url("/none.zip"),
       "download failed: HTTP status client error (404 Not Found) for url (" + server.url("/none.zip") + ")"},
      {"file:// is refused", "file:///etc/passwd",
       "download failed: unsupported URL scheme: file (only http and https are allowed)"},
      {"a redirect to file:// is refused", server.url("/redirect-file"), "download failed: "},
      {"a stalled body hits the time limit", server.url("/stall"), "Operation timed out", kShortLimitMs},
      {"an archive over the size cap", serve("big.zip", std::string(5000, 'x')),
       std::string("archive is larger than 1000 bytes ") + kDash + " refusing to install"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Set for each row, so the short limit of the stall row does not carry over to the next one.
    limits_->download_timeout_ms = row.timeout_ms;
    auto answer = install(row.url, "00", "com.x.fail");
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.error().starts_with(row.error_prefix)) << answer.error();
    EXPECT_FALSE(fs::exists(user_root / "com.x.fail"));
    EXPECT_FALSE(fs::exists(user_root / ".com.x.fail.installing")) << "a failed download never touches the disk";
  }
}

// A row with an error must leave the earlier install as it was, and a row without one must replace
// it completely. The unsafe name may come before or after good entries: "../x" follows a valid
// manifest, so an install that has already begun unpacking must still be given up.
TEST_F(StoreTest, ArchiveContents) {
  struct Row {
    const char* why;
    std::vector<ZipEntry> entries;
    const char* error;       // nullptr: installs
    const char* file;        // with an install: a file that must exist in the folder
  } rows[] = {
      {"climbing out", {{"extension.json", demo_manifest("com.x.zip")}, {"../x", "evil"}},
       "unsafe path in zip: ../x", nullptr},
      {"an absolute name", {{"/abs", "evil"}, {"extension.json", demo_manifest("com.x.zip")}},
       "unsafe path in zip: /abs", nullptr},
      {"climbing out from a folder", {{"a/../../x", "evil"}}, "unsafe path in zip: a/../../x", nullptr},
      {"a climb that stays inside", {{"extension.json", demo_manifest("com.x.zip")}, {"index.html", "i"},
                                     {"a/../b.txt", "b"}}, nullptr, "b.txt"},
      {"folders and nested files", {{"extension.json", demo_manifest("com.x.zip")}, {"index.html", "i"},
                                    {"assets/", ""}, {"assets/deep/app.js", "js"}}, nullptr, "assets/deep/app.js"},
      {"an encrypted entry gives the reader's text",
       {{"extension.json", demo_manifest("com.x.zip")}, {"secret.txt", "s", true}}, "No password provided", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row starts from the same installed copy; old.txt is in none of the archives, so its
    // presence tells whether the old folder was kept or replaced.
    fs::remove_all(user_root);
    testing::make_extension(user_root, "com.x.zip", "com.x.zip");
    write_file(user_root / "com.x.zip/old.txt", "old copy");
    auto answer = install_bytes("com.x.zip", make_zip(row.entries));
    if (row.error) {
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.error(), row.error);
      EXPECT_EQ(read_file(user_root / "com.x.zip/old.txt"), "old copy") << "the old copy stays";
      EXPECT_FALSE(fs::exists(scratch / "data/x"));
      EXPECT_FALSE(fs::exists("/abs"));
    } else {
      ASSERT_TRUE(answer.ok) << answer.error();
      // Entry names are resolved before they are written: "a/../b.txt" must be found as b.txt
      // directly in the extension folder.
      EXPECT_TRUE(fs::is_regular_file(user_root / "com.x.zip" / row.file));
      EXPECT_FALSE(fs::exists(user_root / "com.x.zip/old.txt")) << "a reinstall drops files the archive lacks";
      EXPECT_FALSE(fs::exists(user_root / ".com.x.zip.installing"));
    }
  }
}

TEST_F(StoreTest, ANulInAStoredNameNeverShortensTheNameOpened) {
  // "..\0evil" read as a C string would be ".."; the reader hands over a name
  // without the NUL, and the check is made on exactly the name that is opened.
  auto entries = demo_entries("com.x.nul");
  // The X holds the place of the NUL, so the archive is built with a name of the right length and
  // can be patched afterwards.
  entries.push_back({"..Xevil", "x"});
  auto bytes = make_zip(entries);
  // A zip stores each name in the local header and again in the central directory, so all
  // occurrences are patched, not just the first. Replacing one byte by one byte leaves lengths and
  // offsets intact.
  for (std::size_t at = bytes.find("..Xevil"); at != std::string::npos; at = bytes.find("..Xevil", at + 1))
    bytes[at + 2] = '\0';
  // Called after the patching, so the checksum covers the changed bytes and the install gets as
  // far as reading the names.
  auto answer = install_bytes("com.x.nul", bytes);
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.value["valid"], true);
  EXPECT_FALSE(fs::exists(scratch / "data/evil"));
  EXPECT_FALSE(fs::exists(user_root / "evil"));
  for (const auto& entry : fs::recursive_directory_iterator(user_root / "com.x.nul"))
    EXPECT_TRUE(entry.is_regular_file() || entry.is_directory()) << entry.path();
}

// Four entries go one over the limit of 3. In the other row, 1,048,576 zero bytes exceed the 4096
// allowed, and it is the unpacked size that counts. Neither may leave an extension folder behind.
TEST_F(StoreTest, UnpackCaps) {
  limits_->unpack.max_entries = 3;
  limits_->unpack.max_unpacked_bytes = 4096;
  struct Row {
    const char* why;
    std::vector<ZipEntry> entries;
    const char* error;
  } rows[] = {
      {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, "archive has more than 3 entries"},
      {"a bomb of zeros", {{"extension.json", demo_manifest("com.x.cap")}, {"zeros.bin", std::string(1 << 20, '\0')}},
       "archive unpacks to more than 4096 bytes"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = install_bytes("com.x.cap", make_zip(row.entries));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error(), row.error);
    EXPECT_FALSE(fs::exists(user_root / "com.x.cap"));
  }
  // The checksum matches this text, so the error has to come from opening it as a zip.
  auto garbage = install_bytes("com.x.cap", "this is not an archive");
  EXPECT_EQ(garbage.error(), "not a valid zip: Not a zip archive");
}

// Two outcomes are told apart: a missing or invalid manifest still installs and returns a record
// with valid set to false and a reason, while a manifest with a different id fails the command.
TEST_F(StoreTest, ManifestProblemsAfterUnpacking) {
  // Files under one top folder: no manifest directly in the destination.
  auto nested = install_bytes("com.x.top", make_zip({{"com.x.top/extension.json", demo_manifest("com.x.top")},
                                                     {"com.x.top/index.html", "i"}}));
  // The nested manifest lies one level too deep and is not searched for; the record then goes by
  // its folder name, given as the slug.
  ASSERT_TRUE(nested.ok) << nested.error();
  EXPECT_EQ(nested.value["valid"], false);
  EXPECT_EQ(nested.value["error"], "missing extension.json");
  EXPECT_EQ(nested.value["slug"], "com.x.top");

  // An invalid manifest of the right folder is a record, not an error.
  auto invalid = install_bytes("com.x.bad", make_zip({{"extension.json", R"({"id":"com.x.bad","name":"n",
      "version":"1.2","entry":"index.html"})"}, {"index.html", "i"}}));
  ASSERT_TRUE(invalid.ok) << invalid.error();
  EXPECT_EQ(invalid.value["valid"], false);
  EXPECT_EQ(invalid.value["error"], "manifest \"version\" must be semantic version x.y.z");

  // Another id in the manifest: the working copy is kept.
  testing::make_extension(user_root, "com.x.mine", "com.x.mine");
  // The archive says com.x.theirs but is installed as com.x.mine, so no record for the requested
  // id can be found in it.
  auto other = install_bytes("com.x.mine", make_zip(demo_entries("com.x.theirs", "v2")));
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.error(), std::string("installed, but the manifest didn't load ") + kDash + " check extension.json");
  // This is the page make_extension wrote; finding it, and not the "v2" page, proves that the
  // earlier copy was kept.
  EXPECT_EQ(read_file(user_root / "com.x.mine/index.html"), "<p>com.x.mine</p>");
  EXPECT_FALSE(fs::exists(user_root / ".com.x.mine.installing"));
}

// The server holds back the first download, which keeps that install in progress for as long as
// the test needs, without relying on sleeps.
TEST_F(StoreTest, ASecondInstallOfTheSameIdFailsAtOnce) {
  held_body_ = make_zip(demo_entries("com.x.busy"));
  auto digest = sha256_hex(held_body_);
  auto first = std::async(std::launch::async, [&] {
    return install_extension(harness.app(), server.url("/hold"), digest, "com.x.busy");
  });
  // Once the request has arrived, the first install is known to have passed its start and taken
  // the slot. Calling the second one earlier would leave it to chance which of the two is refused.
  ASSERT_TRUE(server.wait_for_requests(1));
  auto second = install_extension(harness.app(), server.url("/hold"), digest, "com.x.busy");
  EXPECT_EQ(second.error(), "an install of com.x.busy is already in progress");
  // Still one request: the second install was turned away before it contacted the server.
  EXPECT_EQ(server.request_count(), 1u);
  // Must come before first.get(), which would otherwise wait for a download that the server is
  // still holding.
  release_.set_value();
  auto done = first.get();
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(done->valid);
  auto again = install_extension(harness.app(), server.url("/hold"), digest, "com.x.busy");
  EXPECT_TRUE(again) << "the slot is free once the first install ended";
}

// The catalog comes back as text, not parsed JSON. The byte FF is not valid UTF-8 and is replaced
// by the three-byte replacement character, and the 500 row expects the standard phrase although
// the server sent "Oops" as its reason.
TEST_F(StoreTest, Catalog) {
  // The huge.json body has 65 bytes, one over this cap.
  limits_->catalog_max_bytes = 64;
  struct Row {
    const char* why;
    std::string url;
    bool ok;
    std::string expected;
  } rows[] = {
      {"a document, invalid UTF-8 replaced", serve("catalog.json", "{\"a\":\"\xFF\"}"), true,
       "{\"a\":\"\xEF\xBF\xBD\"}"},
      {"a server error names the canonical phrase", server.url("/catalog-500"), false,
       "catalog returned 500 Internal Server Error"},
      {"a missing catalog", server.url("/none.json"), false, "catalog returned 404 Not Found"},
      {"file:// is refused", "file:///etc/passwd", false,
       "fetch failed: unsupported URL scheme: file (only http and https are allowed)"},
      {"over the size cap", serve("huge.json", std::string(65, 'x')), false, "catalog is larger than 64 bytes"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = harness.call(table, "ext_fetch_catalog", json{{"url", row.url}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->ok, row.ok);
    // Successful rows compare the returned text and failed rows the error, both through the one
    // expected column.
    EXPECT_EQ(row.ok ? answer->value.get<std::string>() : answer->error(), row.expected);
  }
}

// The same address and checksum are used twice and only ca_file changes, so the refusal can only
// come from certificate trust. It also shows that the setting is read again for each install.
TEST_F(StoreTest, TrustsOnlyTheConfiguredAuthority) {
  auto bytes = make_zip(demo_entries("com.x.tls"));
  auto url = serve("tls.zip", bytes);
  limits_->ca_file.clear();
  auto refused = install(url, sha256_hex(bytes), "com.x.tls");
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.error().starts_with("download failed: ")) << refused.error();
  limits_->ca_file = authority.ca_file();
  auto accepted = install(url, sha256_hex(bytes), "com.x.tls");
  EXPECT_TRUE(accepted.ok) << accepted.error();
}

// Direct http addresses must give the full refusal text. For redirects only the prefix is fixed,
// and the request count at the end shows that the second hop was never made.
TEST_F(StoreTest, PlainHttpIsRefusedBeforeAnyRequest) {
  const std::string catalog_refusal =
      "fetch failed: the catalog is fetched over https only (over http anyone on the network could change it)";
  const std::string archive_refusal =
      "download failed: extensions are downloaded over https only (over http anyone on the network could change "
      "the archive)";
  auto bytes = make_zip(demo_entries("com.x.http"));
  struct Row {
    const char* why;
    const char* command;
    std::string url;
    std::string error;  // exact, or a prefix when it ends in ": "
  } rows[] = {
      {"a catalog address", "ext_fetch_catalog", plain.url("/catalog.json"), catalog_refusal},
      {"a catalog address in capitals", "ext_fetch_catalog", "HTTP" + plain.url("/catalog.json").substr(4),
       catalog_refusal},
      {"an archive address", "ext_install", plain.url("/a.zip"), archive_refusal},
      {"a catalog redirected to http", "ext_fetch_catalog", server.url("/redirect-http"), "fetch failed: "},
      {"an archive redirected to http", "ext_install", server.url("/redirect-http"), "download failed: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    json args{{"url", row.url}};
    // Only ext_install takes a checksum and an id. Both are valid here, so neither can be the
    // cause of the refusal.
    if (std::string(row.command) == "ext_install") args.update(json{{"sha256", sha256_hex(bytes)}, {"id", "com.x.http"}});
    auto answer = harness.call(table, row.command, args);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    if (row.error.ends_with(": ")) {
      EXPECT_TRUE(answer->error().starts_with(row.error)) << answer->error();
    } else {
      EXPECT_EQ(answer->error(), row.error);
    }
  }
  // Counts over all rows, redirects included: the plain server must not have been contacted even
  // once.
  EXPECT_EQ(plain.request_count(), 0u);
  EXPECT_FALSE(fs::exists(user_root / "com.x.http"));
}

// Extensions are looked up by manifest id, not folder name: "bundled" and "escape" are folders
// whose ids differ from their names. Only what really lies inside the user root may be removed.
TEST_F(StoreTest, Removal) {
  auto resource_root = scratch / "resources/extensions";
  testing::make_extension(resource_root, "bundled", "com.x.bundled");
  testing::make_extension(user_root, "com.x.user", "com.x.user");
  auto outside = testing::make_extension(scratch / "outside", "target", "com.x.escape");
  // The link sits inside the user root but leads to a folder outside it, so the decision has to
  // rest on the resolved path. The error names that path too, hence fs::canonical in the expected
  // text.
  fs::create_symlink(outside, user_root / "escape");
  struct Row {
    const char* why;
    const char* id;
    std::string error;  // empty: removed
  } rows[] = {
      {"a bundled extension", "com.x.bundled", "com.x.bundled isn't installed in the user folder"},
      {"an unknown id", "com.x.none", "com.x.none isn't installed in the user folder"},
      {"a link leading out of the user root", "com.x.escape",
       "refusing to remove " + fs::canonical(outside).string() + ": outside the user extensions folder"},
      {"a user extension", "com.x.user", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = harness.call(table, "ext_remove", json{{"id", row.id}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->ok, row.error.empty());
    if (!row.error.empty()) {
      EXPECT_EQ(answer->error(), row.error);
    }
  }
  EXPECT_FALSE(fs::exists(user_root / "com.x.user"));
  EXPECT_TRUE(fs::exists(resource_root / "bundled/extension.json"));
  // Neither the refusal nor the later removal of com.x.user may have deleted anything through the
  // link.
  EXPECT_TRUE(fs::exists(outside / "extension.json"));
}

// Here the data folder itself is a link, so the extension resolves to a path under real-data. The
// user root has to be resolved as well before the two are compared, or this removal would be
// refused as lying outside.
TEST_F(StoreTest, RemovalThroughALinkedUserRoot) {
  auto real_data = scratch / "real-data";
  testing::make_extension(real_data / "extensions", "com.x.user", "com.x.user");
  fs::create_directories(scratch / "linked");
  fs::create_symlink(real_data, scratch / "linked/data");
  testing::ExtensionHarness linked{
      AppPaths{scratch / "linked/data", std::nullopt, std::nullopt, std::nullopt, scratch.path()}};
  auto answer = linked.call(table, "ext_remove", json{{"id", "com.x.user"}});
  ASSERT_TRUE(answer && answer->ok) << answer->error();
  EXPECT_FALSE(fs::exists(real_data / "extensions/com.x.user"));
}

// The result is the cleaned relative path, or nothing if the name ever climbs above its start:
// "a/../../x" goes one down and two up and is refused, though "a/../b.txt" is fine. Backslashes
// are ordinary characters here, not separators.
TEST(EnclosedName, Table) {
  struct Row {
    const char* name;
    const char* inside;  // nullptr: refused
  } rows[] = {{"a.txt", "a.txt"},       {"a/../b.txt", "b.txt"}, {"./a//b", "a/b"}, {"../x", nullptr},
              {"/abs", nullptr},        {"a/../../x", nullptr},  {"..", nullptr},   {"a\\..\\b", "a\\..\\b"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto inside = enclosed_name(row.name);
    EXPECT_EQ(inside.has_value(), row.inside != nullptr);
    if (inside && row.inside) {
      EXPECT_EQ(inside->string(), row.inside);
    }
  }
  // The length is given explicitly because a plain C string would end at the NUL and test only
  // "..", which the table already covers.
  EXPECT_FALSE(enclosed_name(std::string_view("..\0x", 4)));
}

}  // namespace
}  // namespace extensions
}  // namespace zarn
