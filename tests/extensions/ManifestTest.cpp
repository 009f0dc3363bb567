// Manifest checks through real folders (entry and icon paths are resolved on
// disk), the strict reader's messages, and the record's JSON form.
#include <gtest/gtest.h>

#include "extensions/ExtensionListing.hpp"
#include "extensions/Manifest.hpp"
#include "extensions/UnicodeLower.hpp"
#include "support/ScratchDir.hpp"
#include "ExtensionFixtures.hpp"

namespace zarn::extensions {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// Exercises manifests at three levels. parse_manifest is given text alone and must reject wrong
// shapes with an exact message and position. load_extensions_dir is given real folders, where
// entry and icon paths are resolved, and must return a record for each folder whether its manifest
// is good or not. serialize_extension_info turns such records into JSON whose text is compared
// whole. Tables drive the first two: each kChecks row patches one base manifest, and each kReader
// row is a complete text.
struct CheckCase {
  const char* why;
  const char* patch;  // members set over a valid manifest
  const char* error;  // nullptr: the record is valid
};

const CheckCase kChecks[] = {
    {"a plain valid manifest", "{}", nullptr},
    {"empty id", R"({"id":""})", "manifest is missing \"id\""},
    {"id of Unicode blanks", R"({"id":" \u3000 "})", "manifest is missing \"id\""},
    {"one-byte id", R"({"id":"a"})", "manifest \"id\" must be at least 2 characters"},
    {"two bytes but not ASCII", R"({"id":"\u00e91"})", "manifest \"id\" must start with an ASCII letter or number"},
    {"untrimmed id is judged as written", R"({"id":" ab"})", "manifest \"id\" must start with an ASCII letter or number"},
    {"bad later character", R"({"id":"ab!"})", "manifest \"id\" contains unsupported characters"},
    {"letters, digits, dot, dash, underscore", R"({"id":"my_ext-1.0"})", nullptr},
    {"blank name", R"({"name":"  "})", "manifest is missing \"name\""},
    {"blank version", R"({"version":""})", "manifest is missing \"version\""},
    {"two parts", R"({"version":"1.2"})", "manifest \"version\" must be semantic version x.y.z"},
    {"a letter prefix", R"({"version":"V1.2.3"})", "manifest \"version\" must be semantic version x.y.z"},
    {"a leading blank", R"({"version":" 1.0.0"})", "manifest \"version\" must be semantic version x.y.z"},
    {"four parts", R"({"version":"1.2.3.4"})", "manifest \"version\" must be semantic version x.y.z"},
    {"pre-release suffix", R"({"version":"1.2.3-beta.1"})", nullptr},
    {"build suffix", R"({"version":"1.2.3+build.5"})", nullptr},
    {"leading zeros", R"({"version":"01.2.3"})", nullptr},
    {"no suffix for the minimum version", R"({"minZarnVersion":"1.2.3-beta"})",
     "manifest \"minZarnVersion\" must be semantic version x.y.z"},
    {"minimum version is only checked for form", R"({"minZarnVersion":"999.0.0"})", nullptr},
    {"blank entry", R"({"entry":" "})", "manifest is missing \"entry\""},
    {"unsupported surface before the later duplicate", R"({"surfaces":["x","pane","pane"]})",
     "manifest \"surfaces\" contains unsupported value: x"},
    {"duplicate surface", R"({"surfaces":["pane","pane"]})", "manifest \"surfaces\" contains duplicate value: pane"},
    {"the first failing permission decides", R"({"permissions":["clipboard","clipboard","bogus"]})",
     "manifest \"permissions\" contains duplicate value: clipboard"},
    {"all surfaces and permissions", R"({"surfaces":["desktop.dock","desktop.widget","cockpit.dock","command","pane"],
       "permissions":["workspaces.read","workspaces.write","terminal.write","clipboard","notifications","storage",
       "downloads","popups","modals","embeds"]})",
     nullptr},
    {"engine is case-sensitive", R"({"engine":"Iframe"})", "unsupported extension engine: Iframe"},
    {"narrow panel", R"({"panel":{"width":119}})", "manifest \"panel.width\" must be between 120 and 4096"},
    {"wide panel", R"({"panel":{"width":4097}})", "manifest \"panel.width\" must be between 120 and 4096"},
    {"width is tested first", R"({"panel":{"width":119,"height":5}})",
     "manifest \"panel.width\" must be between 120 and 4096"},
    {"tall panel", R"({"panel":{"height":4097}})", "manifest \"panel.height\" must be between 120 and 4096"},
    {"panel bounds are inclusive", R"({"panel":{"width":120,"height":4096}})", nullptr},
    {"a panel with only resizable", R"({"panel":{"resizable":true}})", nullptr},
    {"entry climbing out", R"({"entry":"../index.html"})", "entry path escapes the extension folder: ../index.html"},
    {"absolute entry", R"({"entry":"/index.html"})", "entry path escapes the extension folder: /index.html"},
    {"missing entry file", R"({"entry":"missing.html"})",
     "entry file not found or escapes extension folder: missing.html"},
    {"entry naming a folder", R"({"entry":"sub"})", "entry file not found or escapes extension folder: sub"},
    {"entry linking outside", R"({"entry":"link.html"})",
     "entry file not found or escapes extension folder: link.html"},
    {"a leading ./ resolves", R"({"entry":"./index.html"})", nullptr},
    {"null optional members are absent", R"({"description":null,"author":null,"icon":null,"panel":null,"engine":null})",
     nullptr},
};

TEST(ManifestChecks, EachCheckWithItsMessage) {
  testing::ScratchDir root;
  // Lies above the case folders so that link.html leads to a file that exists but is outside each
  // of them.
  write_file(root / "outside.html", "outside");
  ordered_json base = {{"id", "com.x.demo"}, {"name", "Demo"}, {"version", "1.0.0"}, {"entry", "index.html"}};
  // The folders are all written before the single load, each named caseN after its row.
  for (std::size_t i = 0; i < std::size(kChecks); ++i) {
    auto dir = root / "exts" / ("case" + std::to_string(i));
    ordered_json manifest = base;
    auto patch = ordered_json::parse(kChecks[i].patch);
    // Assigns each member, so null is written to the file as null; a JSON merge patch would delete
    // the member, and the row with null optional members would test nothing.
    for (auto& [key, value] : patch.items()) manifest[key] = value;
    write_file(dir / "extension.json", manifest.dump());
    write_file(dir / "index.html", "<p>hi</p>");
    fs::create_directories(dir / "sub");
    fs::create_symlink(root / "outside.html", dir / "link.html");
  }
  std::vector<ExtensionInfo> found;
  load_extensions_dir(root / "exts", "user", found);
  // Invalid manifests still give records, and the many valid rows sharing com.x.demo are all kept:
  // this loader does not merge by id.
  ASSERT_EQ(found.size(), std::size(kChecks));
  for (std::size_t i = 0; i < std::size(kChecks); ++i) {
    const auto& c = kChecks[i];
    SCOPED_TRACE(c.why);
    // Matched by folder name, because ids repeat and the order of the records is not assumed.
    auto it = std::find_if(found.begin(), found.end(), [&](const auto& r) { return r.slug == "case" + std::to_string(i); });
    ASSERT_NE(it, found.end());
    EXPECT_EQ(it->valid, c.error == nullptr);
    EXPECT_EQ(it->error.value_or(""), c.error ? c.error : "");
    if (c.error) {
      EXPECT_EQ(it->id, it->slug) << "an invalid record is named after its folder";
      EXPECT_EQ(it->version, "0.0.0");
      EXPECT_EQ(it->entry_path, "");
    } else {
      // entry_path is the resolved path, so index.html and ./index.html give the same text.
      EXPECT_EQ(it->entry_path, fs::canonical(root / "exts" / it->slug / "index.html").string());
      // The default when engine is absent or null.
      EXPECT_EQ(it->engine, "iframe");
    }
  }
}

// One text that parse_manifest must refuse for its form, before the content checks in kChecks come
// into play.
struct ReaderCase {
  const char* why;
  const char* text;
  const char* error;  // exact reader message
};

const ReaderCase kReader[] = {
    {"a member given twice", R"({"id":"ab","id":"cd","name":"n","version":"1.0.0","entry":"e"})",
     "duplicate field `id` at line 1 column 16"},
    {"trailing text", R"({"id":"ab","name":"n","version":"1.0.0","entry":"e"} x)", "trailing characters at line 1 column 54"},
    {"a number for a text", R"({"id":5,"name":"n","version":"1.0.0","entry":"e"})",
     "invalid type: integer `5`, expected a string at line 1 column 7"},
    {"a text for a list", R"({"id":"ab","name":"n","version":"1.0.0","entry":"e","surfaces":"pane"})",
     "invalid type: string \"pane\", expected a sequence at line 1 column 69"},
    {"lists do not take null", R"({"id":"ab","name":"n","version":"1.0.0","entry":"e","permissions":null})",
     "invalid type: null, expected a sequence at line 1 column 70"},
    {"a list that is not an object", "[1]", "invalid type: sequence, expected struct Manifest at line 1 column 3"},
    {"a panel that is not an object", R"({"id":"ab","name":"n","version":"1.0.0","entry":"e","panel":5})",
     "invalid type: integer `5`, expected struct PanelSpec at line 1 column 61"},
    {"a fractional size", R"({"id":"ab","name":"n","version":"1.0.0","entry":"e","panel":{"width":120.0}})",
     "invalid type: floating point `120.0`, expected u32 at line 1 column 74"},
    {"a negative size", R"({"id":"ab","name":"n","version":"1.0.0","entry":"e","panel":{"width":-1}})",
     "invalid value: integer `-1`, expected u32 at line 1 column 71"},
    {"a size beyond 32 bits", R"({"id":"ab","name":"n","version":"1.0.0","entry":"e","panel":{"height":4294967296}})",
     "invalid value: integer `4294967296`, expected u32 at line 1 column 80"},
    {"a text for a flag", R"({"id":"ab","name":"n","version":"1.0.0","entry":"e","panel":{"resizable":"yes"}})",
     "invalid type: string \"yes\", expected a boolean at line 1 column 78"},
    {"a required member missing", R"({"name":"n","version":"1.0.0","entry":"e"})",
     "missing field `id` at line 1 column 42"},
    {"the position counts lines", "{\n  \"id\": \"ab\",\n  \"name\": true\n}",
     "invalid type: boolean `true`, expected a string at line 3 column 14"},
    {"cut short", R"({"id":"ab")", "EOF while parsing an object at line 1 column 10"},
    {"not JSON at all", "id: ab", "expected value at line 1 column 1"},
};

TEST(ManifestReader, StrictMessages) {
  for (const auto& c : kReader) {
    SCOPED_TRACE(c.why);
    auto parsed = parse_manifest(c.text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST(ManifestReader, ReadsEveryMember) {
  // The member named unknown is not part of the manifest and is skipped with all it holds, instead
  // of failing the parse.
  auto parsed = parse_manifest(R"({"id":"com.x.demo","name":"Demo","version":"1.0.0","entry":"index.html",
    "description":"d","author":"a","icon":"i.png","surfaces":["pane"],"panel":{"width":300,"height":null},
    "permissions":["storage"],"engine":"iframe","minZarnVersion":"1.1.0","unknown":{"deep":[1,{"x":null}]}})");
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->description, "d");
  EXPECT_EQ(parsed->author, "a");
  EXPECT_EQ(parsed->icon, "i.png");
  EXPECT_EQ(parsed->surfaces, std::vector<std::string>{"pane"});
  ASSERT_TRUE(parsed->panel);
  EXPECT_EQ(parsed->panel->width, 300u);
  // height is given as null and resizable not at all; both end up as nullopt.
  EXPECT_EQ(parsed->panel->height, std::nullopt);
  EXPECT_EQ(parsed->panel->resizable, std::nullopt);
  EXPECT_EQ(parsed->min_zarn_version, "1.1.0");
}

TEST(ManifestReader, DeepNestingIsAnErrorNotACrash) {
  // The brackets sit in a member the manifest does not know, so the depth limit has to hold for
  // skipped values too; unlimited recursion over 100000 levels could exhaust the stack.
  std::string deep = R"({"id":"ab","name":"n","version":"1.0.0","entry":"e","x":)" + std::string(100000, '[');
  auto parsed = parse_manifest(deep);
  ASSERT_FALSE(parsed);
  // Only the start is compared, so the test does not fix the position at which the limit is
  // reached.
  EXPECT_TRUE(parsed.error().starts_with("recursion limit exceeded")) << parsed.error();
}

// Compares the JSON as text, so the order of members counts as well as their values.
TEST(ExtensionRecord, JsonInFixedOrder) {
  testing::ScratchDir root;
  auto dir = root / "exts/demo";
  write_file(dir / "extension.json", R"({"id":"com.x.demo","name":"Demo","version":"1.0.0","entry":"index.html",
    "icon":"icon.png","panel":{"resizable":false},"surfaces":["pane"]})");
  write_file(dir / "index.html", "x");
  write_file(dir / "icon.png", "x");
  write_file(root / "exts/broken/readme.txt", "no manifest");
  write_file(root / "exts/bad-json/extension.json", "{");
  std::vector<ExtensionInfo> found;
  load_extensions_dir(root / "exts", "bundled", found);
  ASSERT_EQ(found.size(), 3u);
  // Puts the records in the order bad-json, broken, demo, which the indexes 0, 1 and 2 below rely
  // on.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.slug < b.slug; });
  auto canonical = fs::canonical(dir).string();
  // dir is the path as it was passed in, while entryPath and iconPath are resolved; the two differ
  // when the scratch folder is reached through a link.
  EXPECT_EQ(serialize_extension_info(found[2]),
            R"({"id":"com.x.demo","name":"Demo","version":"1.0.0","entry":"index.html","description":null,)"
            R"("author":null,"icon":"icon.png","surfaces":["pane"],"permissions":[],"engine":"iframe",)"
            R"("panel":{"width":null,"height":null,"resizable":false},"minZarnVersion":null,"dir":")" +
                (root / "exts/demo").string() + R"(","slug":"demo","source":"bundled","entryPath":")" + canonical +
                R"(/index.html","iconPath":")" + canonical + R"(/icon.png","valid":true,"error":null})");
  // A record without a manifest still has the same members: panel is an object of three nulls, not
  // null itself.
  EXPECT_EQ(serialize_extension_info(found[1]),
            R"({"id":"broken","name":"broken","version":"0.0.0","entry":"","description":null,"author":null,)"
            R"("icon":null,"surfaces":[],"permissions":[],"engine":"iframe",)"
            R"("panel":{"width":null,"height":null,"resizable":null},"minZarnVersion":null,"dir":")" +
                (root / "exts/broken").string() +
                R"(","slug":"broken","source":"bundled","entryPath":"","iconPath":null,"valid":false,)"
                R"("error":"missing extension.json"})");
  // The reader's own message follows the prefix; the text is a single brace, hence column 1.
  EXPECT_EQ(found[0].error, "invalid extension.json: EOF while parsing an object at line 1 column 1");
}

TEST(ExtensionRecord, IconThatDoesNotResolveKeepsTheRecordValid) {
  testing::ScratchDir root;
  write_file(root / "exts/demo/extension.json",
             R"({"id":"com.x.demo","name":"Demo","version":"1.0.0","entry":"index.html","icon":"../icon.png"})");
  write_file(root / "exts/demo/index.html", "x");
  // The icon exists, so icon_path stays empty because ../icon.png leaves the folder; an entry
  // doing the same would make the record invalid.
  write_file(root / "exts/icon.png", "x");
  std::vector<ExtensionInfo> found;
  load_extensions_dir(root / "exts", "user", found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].valid);
  EXPECT_EQ(found[0].icon, "../icon.png");
  EXPECT_EQ(found[0].icon_path, std::nullopt);
}

// É is C3 89 in UTF-8 and é is C3 A9, so lower-casing has to work on characters; a byte-wise ASCII
// change would leave it as it is.
TEST(UnicodeLower, LowerCasesBeyondAscii) { EXPECT_EQ(unicode_lower("\xC3\x89MILE"), "\xC3\xA9mile"); }

}  // namespace
}  // namespace zarn::extensions
