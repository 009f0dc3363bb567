// zarn-asset-table-gen: the build step that turns the interface's dist folder
// into the program's embedded asset table.
//
//   zarn-asset-table-gen --dist DIR --function NS::NAME
//                        --out-cpp FILE --out-asm FILE --out-blob FILE [--stamp FILE]
//
// Outputs are replaced only when their contents change; the stamp is always
// touched so the build knows the step ran.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "tools/asset-table-gen/Compression.hpp"
#include "tools/asset-table-gen/DistFiles.hpp"
#include "tools/codegen/GeneratedFile.hpp"
#include "tools/asset-table-gen/PerfectHashBuilder.hpp"
#include "tools/asset-table-gen/TableWriter.hpp"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "zarn-asset-table-gen: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zarn;
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (!name.starts_with("--") || i + 1 >= argc) return fail("bad argument " + name);
    options[name.substr(2)] = argv[i + 1];
  }
  for (const char* required : {"dist", "function", "out-cpp", "out-asm", "out-blob"})
    if (!options.contains(required)) return fail(std::string("missing --") + required);

  auto files = assetgen::read_dist(options["dist"]);
  if (!files) return fail(files.error());

  std::vector<std::string> keys;
  for (const auto& file : *files) keys.push_back(file.key);
  auto layout = assetgen::build_perfect_hash(keys);
  if (!layout) return fail(layout.error());

  const unsigned threads = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  auto streams = assetgen::compress_all(*files, threads);
  if (!streams) return fail(streams.error());

  const std::filesystem::path blob_path = std::filesystem::absolute(options["out-blob"]);
  auto sources = assetgen::render_table(*files, *streams, *layout, options["function"], blob_path);
  if (!sources) return fail(sources.error());
  if (auto checked = assetgen::self_check(*files, *layout, *sources); !checked)
    return fail(checked.error());

  for (const auto& [path, text] : {std::pair{blob_path, &sources->blob},
                                   std::pair{std::filesystem::path(options["out-asm"]), &sources->assembly},
                                   std::pair{std::filesystem::path(options["out-cpp"]), &sources->cpp}}) {
    if (auto written = codegen::write_if_changed(path, *text); !written) return fail(written.error());
  }
  if (options.contains("stamp")) {
    std::ofstream stamp(options["stamp"], std::ios::trunc);
    stamp << files->size() << " assets\n";
    if (!stamp) return fail("cannot write " + options["stamp"]);
  }
  return 0;
}
