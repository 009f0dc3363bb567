// Turns the files, their brotli streams and the perfect hash into the three
// build outputs: a blob of all streams, an assembler file that embeds the blob
// with .incbin (a giant array literal would choke the compiler), and a C++
// file with the table as constant arrays of offsets into the blob.
#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/asset-table-gen/DistFiles.hpp"
#include "tools/asset-table-gen/PerfectHashBuilder.hpp"

namespace zarn::assetgen {

struct TableSources {
  std::string cpp;
  std::string assembly;
  std::string blob;
  std::vector<assets::AssetEntry> entries;  // table order; keys point into the files
};

struct TableOutputs {
  std::filesystem::path cpp, assembly, blob;
};

// `function` is the qualified name of the accessor to define, for example
// "zarn::assets::embedded_assets"; its blob symbol is derived from it.
std::expected<TableSources, std::string> render_table(const std::vector<DistFile>& files,
                                                      const std::vector<std::string>& streams,
                                                      const PerfectHashLayout& layout,
                                                      const std::string& function,
                                                      const std::filesystem::path& blob_path);

// Rebuilds the table in memory from what was rendered and checks that every
// key is found at its own index and decodes to its file.
std::expected<void, std::string> self_check(const std::vector<DistFile>& files,
                                            const PerfectHashLayout& layout,
                                            const TableSources& sources);

}  // namespace zarn::assetgen
