// The self-update end to end against a loopback HTTPS release feed: keys
// made by the test with the minisign tool (so the signatures come from an
// independent implementation), a feed and an artifact served by a local
// server, and a stand-in program file that an install must replace whole
// or not at all.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "support/LoopbackServer.hpp"
#include "support/ScratchDir.hpp"
#include "updater/Installer.hpp"
#include "updater/Updater.hpp"

namespace zarn::updater {
namespace {

using testing::LoopbackServer;
using testing::RecordedRequest;
using testing::ScriptedReply;

// Drives the updater through check, download and install against a local HTTPS server, then
// compares the program file byte for byte. The fixture signs an artifact with a fresh key,
// publishes a feed that carries the signature, and hands the updater settings that point at both.
// Feed and artifact are shared with the server's connection threads under one mutex. Tests change
// one thing at a time, such as the signature, the feed's version or a setting, and expect either
// the new program in place or an exact error with the old one untouched.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Turns each three bytes into four 6-bit indexes: "Man" gives 19, 22, 5, 46, which is "TWFu". One
// or two bytes left over are padded with "=", so "M" gives "TQ==" and "Ma" gives "TWE=". Empty
// input gives an empty string.
std::string base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts keep bytes of 0x80 and above from being sign-extended into the neighbouring bits.
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63]};
  }
  if (i + 1 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16;
    out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
  }
  return out;
}

void run(const std::string& command) {
  // With no input to read, a tool that prompts gets end of file instead of hanging the test.
  ASSERT_EQ(std::system((command + " </dev/null >/dev/null 2>&1").c_str()), 0) << command;
}

// A minisign key pair in `dir`, named `name`.
struct KeyPair {
  std::filesystem::path pub, sec;
  KeyPair(const std::filesystem::path& dir, const std::string& name) : pub(dir / (name + ".pub")), sec(dir / (name + ".key")) {
    // -W makes a key without a password, so that signing later needs no prompt.
    run("minisign -G -W -p '" + pub.string() + "' -s '" + sec.string() + "'");
  }
  // The build setting: base64 of the public-key file.
  std::string setting() const { return base64(read_file(pub)); }
  // The feed's signature of `file`: base64 of its ".minisig" file. Releases
  // name their version in the trusted comment.
  std::string sign(const std::filesystem::path& file, bool legacy = false, const std::string& comment = "version:1.2.0") const {
    // The signature file stays beside the signed file, and signing the same file again targets the
    // same path; one test reads it back from there to alter it.
    auto out = file.string() + ".minisig";
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + sec.string() + "' -m '" + file.string() + "' -x '" + out +
        "' -t '" + comment + "'");
    return base64(read_file(out));
  }
};

const std::string kOldProgram = "#!/bin/sh\necho old\n";

class UpdaterTest : public ::testing::Test {
 protected:
  testing::ScratchDir scratch;
  testing::TestAuthority tls{scratch.path(), "feed"};
  KeyPair trusted{scratch.path(), "trusted"};
  // The program has a folder of its own, apart from the keys, certificates and artifact.
  std::filesystem::path program = scratch / "bin/zarn";
  std::filesystem::path artifact = scratch / "zarn-1.2.0";
  // 300,020 bytes in all: 19 of script, the padding and a final newline. The padding is one long
  // shell comment, so the file remains a valid script.
  std::string new_program = "#!/bin/sh\necho new\n" + std::string(300'000, '#') + "\n";

  std::mutex mutex;
  std::string manifest;
  std::string served_artifact;
  bool chunked = false;
  // Declared last so that it is destroyed first: its threads call route(), which uses the mutex
  // and strings above. The authority must likewise exist before it.
  LoopbackServer server{[this](const RecordedRequest& r) { return route(r); }, &tls};

  // Runs on the server's connection threads, hence the lock; the reply takes copies, so sending
  // needs no lock.
  ScriptedReply route(const RecordedRequest& r) {
    std::lock_guard lock(mutex);
    ScriptedReply reply;
    if (r.target == "/latest.json") reply.body = manifest;
    else if (r.target == "/download/zarn") reply.body = served_artifact, reply.chunked = chunked;
    else reply.status = 404, reply.reason = "Not Found";
    return reply;
  }

  void SetUp() override {
    std::filesystem::create_directories(program.parent_path());
    write_file(program, kOldProgram);
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    write_file(artifact, new_program);
    publish("1.2.0", trusted.sign(artifact));
  }

  // Puts a release on the feed. The artifact is read from disk again on each call, so a test that
  // wants to spoil the served bytes must do so after publishing. An empty url stands for this
  // server's own download path.
  void publish(const std::string& version, const std::string& signature, const std::string& url = "") {
    json feed = {{"version", version},
                 {"notes", "<b>Faster</b> terminals"},
                 {"pub_date", "2026-12-01T10:00:00Z"},
                 {"platforms", {{"linux-x86_64", {{"url", url.empty() ? server.url("/download/zarn") : url}, {"signature", signature}}}}}};
    std::lock_guard lock(mutex);
    manifest = feed.dump();
    served_artifact = read_file(artifact);
  }

  // Gives a fresh value each time, so a test can alter one field without touching the others. The
  // current version, 1.1.1, is older than the 1.2.0 that SetUp publishes.
  UpdaterSettings settings() {
    UpdaterSettings s;
    s.endpoint = server.url("/latest.json");
    s.pubkey = trusted.setting();
    s.ca_file = tls.ca_file();
    s.current_version = "1.1.1";
    s.executable = program;
    return s;
  }

  bool program_unchanged() { return read_file(program) == kOldProgram; }
  std::size_t staging_files() {
    std::size_t n = 0;
    for (auto& entry : std::filesystem::directory_iterator(program.parent_path()))
      if (entry.path().filename().string().starts_with(staging_prefix(program))) ++n;
    return n;
  }
};

// The update as the splash runs it: check, then download and install.
struct Outcome {
  json offer;
  std::string error;
  std::vector<json> events;
};

// Three endings can be told apart: an error text, a null offer with no error when there is nothing
// newer, and an offer with no error when the install succeeded.
Outcome check_and_install(Updater& updater) {
  Outcome out;
  auto offer = updater.check();
  if (!offer) {
    out.error = offer.error();
    return out;
  }
  out.offer = *offer;
  if (offer->is_null()) return out;
  // The rid from the offer ties the download and install to that one check.
  auto done = updater.download_and_install(offer->at("rid").get<std::uint64_t>(),
                                           [&](const json& e) { out.events.push_back(e); });
  if (!done) out.error = done.error();
  return out;
}

TEST_F(UpdaterTest, ASignedNewerReleaseReplacesTheProgramFile) {
  Updater updater(settings());
  auto out = check_and_install(updater);
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.offer["version"], "1.2.0");
  EXPECT_EQ(out.offer["currentVersion"], "1.1.1");
  EXPECT_EQ(out.offer["date"], "2026-12-01T10:00:00Z");
  EXPECT_EQ(out.offer["body"], "<b>Faster</b> terminals") << "notes are passed on as text; the page shows them as text";
  EXPECT_EQ(out.offer["rawJson"]["version"], "1.2.0");

  EXPECT_EQ(read_file(program), new_program);
  // The replacement must keep the old file's executable mode, not just its path.
  EXPECT_EQ(std::filesystem::status(program).permissions() & std::filesystem::perms::all, std::filesystem::perms(0755));
  EXPECT_EQ(staging_files(), 0u);

  ASSERT_GE(out.events.size(), 3u);
  EXPECT_EQ(out.events.front(), json({{"event", "Started"}, {"data", {{"contentLength", new_program.size()}}}}));
  EXPECT_EQ(out.events.back(), json({{"event", "Finished"}}));
  std::uint64_t sum = 0;
  // Skips the first and last events, which are Started and Finished. The chunk lengths between
  // them must add up to the whole file, 300,020 bytes, however the transfer was split.
  for (std::size_t i = 1; i + 1 < out.events.size(); ++i) {
    EXPECT_EQ(out.events[i]["event"], "Progress");
    sum += out.events[i]["data"]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(sum, new_program.size());
  auto user_agent = server.requests().front().header("user-agent");
  EXPECT_EQ(user_agent.value_or(""), "Zarn/1.0.0");
}

TEST_F(UpdaterTest, ALegacySignatureOverTheWholeFileInstallsToo) {
  publish("1.2.0", trusted.sign(artifact, /*legacy=*/true));
  Updater updater(settings());
  EXPECT_EQ(check_and_install(updater).error, "");
  EXPECT_EQ(read_file(program), new_program);
}

TEST_F(UpdaterTest, AChunkedDownloadStartsWithoutALength) {
  // Set before the updater makes its first request, so no server thread is reading it yet.
  chunked = true;
  Updater updater(settings());
  auto out = check_and_install(updater);
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.events.front(), json({{"event", "Started"}, {"data", json::object()}}));
}

// Every bad release leaves the program byte for byte as it was and nothing beside it.
TEST_F(UpdaterTest, ABadReleaseChangesNothing) {
  // A valid key pair that the settings do not name, so its signature is well formed but comes from
  // the wrong key.
  KeyPair foreign(scratch.path(), "foreign");
  struct Row {
    const char* name;
    std::function<void()> prepare;
    const char* error;
  };
  const Row rows[] = {
      {"one flipped byte", [&] { publish("1.2.0", trusted.sign(artifact)); std::lock_guard l(mutex); served_artifact[1000] ^= 1; },
       "the update's signature does not match its contents"},
      {"signed with another key", [&] { publish("1.2.0", foreign.sign(artifact)); },
       "the update is signed with a different key than this build trusts"},
      {"an altered trusted comment",
       [&] {
         // Called for the file it leaves behind; the returned text is not used.
         trusted.sign(artifact);
         auto text = read_file(artifact.string() + ".minisig");
         auto at = text.find("version:1.2.0");
         // "version:1.2.0" is 13 characters and so is its replacement, so just the comment's
         // wording changes and the signature lines stay as they were.
         text.replace(at, 13, "version:9.9.9");
         publish("1.2.0", base64(text));
       },
       "the update signature's trusted comment was altered"},
      {"a download address over http",
       [&] { publish("1.2.0", trusted.sign(artifact), "http://" + server.host() + "/download/zarn"); },
       "the release feed is malformed: the download address is not https"},
      {"a signature that is no signature", [&] { publish("1.2.0", base64("hello")); },
       "the update signature is malformed: not a minisign signature"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row publishes its own release and gets a new Updater, so nothing carries over from the
    // row before.
    row.prepare();
    Updater updater(settings());
    EXPECT_EQ(check_and_install(updater).error, row.error);
    EXPECT_TRUE(program_unchanged());
    EXPECT_EQ(staging_files(), 0u);
  }
}

TEST_F(UpdaterTest, OnlyAStrictlyNewerVersionIsOffered) {
  // The same version, a lower patch, a pre-release of the current version (which ranks below 1.1.1
  // itself) and a lower minor version.
  for (std::string version : {"1.1.1", "1.1.0", "1.1.1-rc.1", "0.9.9"}) {
    SCOPED_TRACE(version);
    // Signed under the same version the feed states, so the refusal comes from the ordering and
    // not from a mismatch.
    publish(version, trusted.sign(artifact, false, "version:" + version));
    Updater updater(settings());
    auto out = check_and_install(updater);
    EXPECT_EQ(out.error, "");
    EXPECT_TRUE(out.offer.is_null());
  }
  EXPECT_TRUE(program_unchanged());
  // The server keeps its records across the loop, so this covers all four versions.
  for (const auto& r : server.requests()) EXPECT_EQ(r.target, "/latest.json") << "nothing is downloaded";
}

// The version the signature covers is the one that counts: a release signed
// as an older one, or as none, is refused whatever number the feed gives it.
TEST_F(UpdaterTest, TheSignedVersionMustBeTheFeedsAndNewer) {
  struct Row {
    const char* name;
    const char* feed_version;
    std::string comment;
    const char* error;
  };
  const Row rows[] = {
      {"an older release offered as a newer one", "9.9.9", "version:1.0.0",
       "the release feed offers version 9.9.9 but its signature is for another version"},
      {"this very release offered as a newer one", "1.2.0", "timestamp:1765000000\tfile:zarn\tversion:1.1.1",
       "the release feed offers version 1.2.0 but its signature is for another version"},
      {"a signature that names no version", "1.2.0", "timestamp:1765000000\tfile:zarn",
       "the update's signature names no version in its trusted comment"},
      {"a version that is no version", "1.2.0", "version:latest",
       "the update's signature names no version in its trusted comment"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The artifact and key are good in every row; what varies is the feed's version and the signed
    // comment. In the first, the feed says 9.9.9 while the signature says 1.0.0.
    publish(row.feed_version, trusted.sign(artifact, false, row.comment));
    Updater updater(settings());
    auto out = check_and_install(updater);
    EXPECT_EQ(out.error, row.error);
    // The refusal comes from check() itself, before there is a rid to download with.
    EXPECT_TRUE(out.offer.is_null()) << "nothing is offered";
    EXPECT_TRUE(program_unchanged());
    EXPECT_EQ(staging_files(), 0u);
  }
  // Has to stand before the good release below, whose install does fetch /download/zarn.
  for (const auto& r : server.requests()) EXPECT_EQ(r.target, "/latest.json") << "nothing is downloaded";

  // Minisign's own fields may stand beside the version, in any order.
  publish("1.2.0", trusted.sign(artifact, false, "timestamp:1765000000\tversion:1.2.0\tfile:zarn"));
  Updater updater(settings());
  EXPECT_EQ(check_and_install(updater).error, "");
  EXPECT_EQ(read_file(program), new_program);
}

// Without an https feed and a valid key the updater asks nobody anything.
TEST_F(UpdaterTest, ItFailsClosedBeforeAnyRequest) {
  struct Row {
    const char* name;
    std::function<void(UpdaterSettings&)> change;
    const char* error;
  };
  const Row rows[] = {
      {"no key", [](UpdaterSettings& s) { s.pubkey.clear(); }, "updates are not configured in this build"},
      {"no feed", [](UpdaterSettings& s) { s.endpoint.clear(); }, "updates are not configured in this build"},
      {"a feed over http", [&](UpdaterSettings& s) { s.endpoint = "http://" + server.host() + "/latest.json"; },
       "the release feed must be an https address"},
      {"a malformed key", [](UpdaterSettings& s) { s.pubkey = "bm90IGEga2V5"; }, "the update public key is not a minisign public key"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto s = settings();
    // Spoils a copy of working settings in one place, so the error can be traced to that field.
    row.change(s);
    Updater updater(s);
    EXPECT_EQ(check_and_install(updater).error, row.error);
  }
  // Counted once after the loop: a request from any row would show here.
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_TRUE(program_unchanged());
}

TEST_F(UpdaterTest, AFeedFromAnUntrustedServerIsRefused) {
  // Its root goes to "stranger-ca.pem", so the feed's own root file is not overwritten. The server
  // still presents the certificate signed by the first authority.
  testing::TestAuthority stranger(scratch.path(), "stranger");
  auto s = settings();
  s.ca_file = stranger.ca_file();
  Updater updater(s);
  auto out = check_and_install(updater);
  // Just the start of the message is fixed here; the full text is printed if it differs.
  EXPECT_TRUE(out.error.starts_with("could not reach the release feed: ")) << out.error;
}

TEST_F(UpdaterTest, InstallNeedsTheVerifiedDownloadOfTheSameOffer) {
  Updater updater(settings());
  auto offer = updater.check();
  ASSERT_TRUE(offer && offer->is_object());
  auto rid = offer->at("rid").get<std::uint64_t>();
  // The offer is valid, but install() needs the downloaded bytes and refuses without them.
  EXPECT_EQ(updater.install(rid).error(), "download the update before installing it");
  // An id that check() did not hand out is refused, even while another offer is open.
  EXPECT_EQ(updater.download(rid + 1, {}).error(), "this update is no longer on offer: check again");
  // The refused calls above have not used up the offer: the same rid still downloads, and then
  // installs.
  ASSERT_TRUE(updater.download(rid, {}));
  EXPECT_TRUE(program_unchanged()) << "a download alone writes nothing";
  ASSERT_TRUE(updater.install(rid));
  EXPECT_EQ(read_file(program), new_program);
}

}  // namespace
}  // namespace zarn::updater
