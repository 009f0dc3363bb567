// Serving the window's requests from the fixture table: which file answers
// each path, the debug lines each fallback writes (captured through a log
// backend installed for the test), and the content types.
#include <gtest/gtest.h>

#include "FixtureTables.hpp"
#include "framework/core/Log.hpp"
#include "support/CapturedLog.hpp"

namespace zarn::assets::testing {
namespace {

// Puts a capturing backend in place of the process-wide one for the length of each test. TearDown
// removes it again so that later tests do not log into this one's lines.
class ServeAsset : public ::testing::Test {
 protected:
  void SetUp() override { log::install(backend_); }
  void TearDown() override { log::install(nullptr); }
  // Keeps the order in which the lines were written and leaves out other targets, so a test can
  // compare the whole list and thereby check the order of the fallbacks too.
  std::vector<std::string> messages_at(log::Level level) const {
    std::vector<std::string> out;
    for (const auto& line : backend_->lines())
      if (line.level == level && line.target == "zarnholt::assets") out.push_back(line.message);
    return out;
  }
  // Held here as well as by the logger, since the test reads the lines back from the same object
  // that was installed.
  std::shared_ptr<zarn::testing::CapturedLog> backend_ = std::make_shared<zarn::testing::CapturedLog>();
};

// The lines expected when neither the path nor its first two fallbacks exist. The path is given
// the way the server logs it, decoded and without its leading slash: "settings" for the request
// "/settings".
std::vector<std::string> three_fallbacks(const std::string& path) {
  return {"Asset `" + path + "` not found; fallback to " + path + ".html",
          "Asset `" + path + "` not found; fallback to " + path + "/index.html",
          "Asset `" + path + "` not found; fallback to index.html"};
}

TEST_F(ServeAsset, AnswersEachPathWithTheRightFile) {
  // An empty fallback list is a check of its own: it demands that no debug line is written at all.
  // For "/docs/" the trailing slash is dropped first, so its lines are the same as for "/docs".
  // With two slashes one remains, and "assets/App-D4kq1Lx9.js/" matches no key. Escapes are
  // decoded before the lookup, %2D to "-" and %2e to ".", while "%zz" is kept and becomes part of
  // a name that is not found.
  const struct {
    const char* request;
    const char* key;
    std::vector<std::string> fallbacks;
    const char* why;
  } rows[] = {
      {"", "/index.html", {}, "the empty path is the page"},
      {"/", "/index.html", {}, "so is the root"},
      {"/index.html", "/index.html", {}, "the page by name"},
      {"/settings", "/index.html", three_fallbacks("settings"), "an interface route loads the page"},
      {"/about", "/about.html",
       {"Asset `about` not found; fallback to about.html"}, "the .html fallback"},
      {"/docs", "/docs/index.html",
       {"Asset `docs` not found; fallback to docs.html", "Asset `docs` not found; fallback to docs/index.html"},
       "the folder index fallback"},
      {"/docs/", "/docs/index.html",
       {"Asset `docs` not found; fallback to docs.html", "Asset `docs` not found; fallback to docs/index.html"},
       "a folder with its trailing slash"},
      {"/assets/App-D4kq1Lx9.js", "/assets/App-D4kq1Lx9.js", {}, "a script"},
      {"/assets/App-D4kq1Lx9.js/", "/assets/App-D4kq1Lx9.js", {}, "one trailing slash is dropped"},
      {"/assets/App-D4kq1Lx9.js//", "/index.html", three_fallbacks("assets/App-D4kq1Lx9.js/"),
       "only one trailing slash is dropped"},
      {"/assets/App%2DD4kq1Lx9%2ejs", "/assets/App-D4kq1Lx9.js", {}, "percent-encoded bytes are decoded"},
      {"/assets%2FApp-D4kq1Lx9.js", "/assets/App-D4kq1Lx9.js", {}, "an encoded slash too"},
      {"/assets/App-D4kq1Lx9.js%zz", "/index.html", three_fallbacks("assets/App-D4kq1Lx9.js%zz"),
       "a broken escape stays as it is"},
      {"/assets/App-00000000.js", "/index.html", three_fallbacks("assets/App-00000000.js"),
       "a missing script gets the page"},
      {"/assets/empty-0aB1cD2e.txt", "/assets/empty-0aB1cD2e.txt", {}, "an empty file is still a file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.why) + ": \"" + row.request + "\"");
    // Each row gets a new backend, or its list would also hold the lines of the rows before it.
    // The assignment inside the call keeps backend_ and the installed backend the same object.
    log::install(backend_ = std::make_shared<zarn::testing::CapturedLog>());
    const auto served = serve_asset(fixture_assets(), row.request);
    // Even a missing script is answered, because the chain ends at the page; only a table without
    // index.html can return nothing.
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, row.key);
    EXPECT_EQ(std::string(served->bytes.begin(), served->bytes.end()), fixture_file(row.key));
    // The type follows the key that was served and not the requested path: "/settings" is answered
    // as text/html although it has no extension.
    EXPECT_EQ(served->mime_type, mime_type_for(row.key));
    EXPECT_EQ(messages_at(log::Level::Debug), row.fallbacks);
    EXPECT_TRUE(messages_at(log::Level::Error).empty());
  }
}

TEST_F(ServeAsset, AnEmptyTableAnswersNothingAndSaysSo) {
  const auto served = serve_asset(empty_assets(), "/");
  EXPECT_FALSE(served.has_value());
  EXPECT_EQ(messages_at(log::Level::Debug), three_fallbacks("index.html"));
  EXPECT_EQ(messages_at(log::Level::Error).size(), 1u);
}

// Only the part after the last dot of the last path segment counts: "App-x.js.map" is judged by
// "map" and gives JSON, and the dot in "/assets.v2/LICENSE" is ignored. Whatever is unknown,
// including an upper-case ending, becomes application/octet-stream.
TEST(MimeType, FollowsTheExtension) {
  const struct {
    const char* key;
    const char* mime;
  } rows[] = {
      {"/index.html", "text/html"},
      {"/assets/App-x.js", "text/javascript"},
      {"/assets/worker-x.mjs", "text/javascript"},
      {"/assets/index-x.css", "text/css"},
      {"/manifest.json", "application/json"},
      {"/assets/logo-x.png", "image/png"},
      {"/assets/photo-x.jpg", "image/jpeg"},
      {"/favicon.svg", "image/svg+xml"},
      {"/favicon.ico", "image/vnd.microsoft.icon"},
      {"/assets/codicon-x.ttf", "font/ttf"},
      {"/assets/font-x.woff", "font/woff"},
      {"/assets/font-x.woff2", "font/woff2"},
      {"/assets/module-x.wasm", "application/wasm"},
      {"/assets/App-x.js.map", "application/json"},
      {"/robots.txt", "text/plain"},
      {"/assets/archive-x.zip", "application/octet-stream"},  // not a type the interface ships
      {"/LICENSE", "application/octet-stream"},              // no extension
      {"/assets.v2/LICENSE", "application/octet-stream"},    // a dot in a folder name is no extension
      {"/assets/App-x.JS", "application/octet-stream"},      // extensions are matched exactly
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(mime_type_for(row.key), row.mime);
  }
}

}  // namespace
}  // namespace zarn::assets::testing
