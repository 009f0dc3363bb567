// zarn-config-gen: the build step that compiles the application context.
//
//   zarn-config-gen --app=config/app.json --capability=config/capabilities/default.json
//                   --icon=icons/32x32.png --updater-endpoint=URL --updater-pubkey=KEY
//                   --out=AppContextData.hpp
//
// The updater settings may be empty (updates not configured).
#include <cstdio>
#include <map>
#include <string>

#include "tools/config-gen/AppConfigSource.hpp"
#include "tools/config-gen/AppContextWriter.hpp"
#include "tools/config-gen/IconPng.hpp"
#include "tools/codegen/GeneratedFile.hpp"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "zarn-config-gen: %s\n", message.c_str());
  return 1;
}

// Parsing with exceptions turned off yields a discarded value for bad input, which becomes an
// ordinary failure naming the file.
std::expected<zarn::json, std::string> read_json(const std::string& path) {
  auto text = zarn::codegen::read_file(path);
  if (!text) return std::unexpected(text.error());
  auto parsed = zarn::json::parse(*text, nullptr, false);
  if (parsed.is_discarded()) return std::unexpected(path + " is not valid JSON");
  return parsed;
}

}  // namespace

// Everything is read and checked before the output is touched, so a failure in the inputs leaves
// the previous header as it was. The exit status of 1 tells the build that the step failed.
int main(int argc, char** argv) {
  using namespace zarn;
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The first "=" ends the name, so a value may contain more of them: "--updater-pubkey=ab="
    // gives "updater-pubkey" and "ab=".
    const std::size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string::npos) return fail("bad argument " + arg);
    // For "--icon=a.png" the "=" is at index 6, so four characters from index 2 give "icon". A
    // repeated option replaces the earlier value, and an unknown one is stored but never used.
    options[arg.substr(2, equals - 2)] = arg.substr(equals + 1);
  }
  for (const char* required : {"app", "capability", "icon", "out"})
    if (!options.contains(required)) return fail(std::string("missing --") + required + "=");

  auto app = read_json(options["app"]);
  if (!app) return fail(app.error());
  auto capability = read_json(options["capability"]);
  if (!capability) return fail(capability.error());
  auto config = configgen::read_app_config(*app, *capability);
  if (!config) return fail(config.error());
  auto icon = configgen::read_png_icon(options["icon"], 32, 32);
  if (!icon) return fail(icon.error());

  // Indexing the map creates an empty text for an option that was not given, so leaving it out is
  // the same as passing it empty.
  const configgen::UpdaterSettings updater{options["updater-endpoint"], options["updater-pubkey"]};
  const std::string header = configgen::render_app_context_data(*config, updater, *icon);
  if (auto written = codegen::write_if_changed(options["out"], header); !written)
    return fail(written.error());
  return 0;
}
