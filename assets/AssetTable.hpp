// The interface's files, compiled into the program as a read-only table of
// brotli streams with a minimal perfect hash over their keys. The framework's
// app scheme answers the window's requests from it, so the program needs no
// files beside itself. The tables themselves are generated at build time by
// zarn-asset-table-gen; this header is the shape they fill in and the lookup.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::assets {

// One displacement pair per bucket of the perfect hash.
struct Displacement {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
};

// A file of the table: its key ("/index.html", "/assets/App-x.js") and where
// its brotli stream sits in the table's blob.
struct AssetEntry {
  std::string_view key;
  std::size_t offset = 0;
  std::size_t length = 0;
};

// An entry as iteration hands it out: the key and the stored (compressed) bytes.
struct StoredAsset {
  std::string_view key;
  std::span<const std::uint8_t> stored;
};

class AssetTable {
 public:
  // The empty table: finds nothing.
  constexpr AssetTable() = default;
  constexpr AssetTable(std::uint64_t hash_key, std::span<const Displacement> displacements,
                       std::span<const AssetEntry> entries, std::span<const std::uint8_t> blob,
                       std::span<const std::string_view> script_hashes)
      : hash_key_(hash_key),
        displacements_(displacements),
        entries_(entries),
        blob_(blob),
        script_hashes_(script_hashes) {}

  // The decompressed file, or none when the key is not in the table (or its
  // stored stream is damaged, which a correct build never produces).
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  // The table index of the key: one hash, one read, one key comparison.
  std::optional<std::size_t> find(std::string_view key) const;

  std::size_t size() const { return entries_.size(); }
  StoredAsset entry(std::size_t index) const;
  // Every (key, stored bytes) pair in table order.
  std::vector<StoredAsset> iterate() const;

  // "'sha256-<base64>'" of every script, then the page's own hashes (none are
  // ever generated, so this is the global list for every page).
  std::vector<std::string_view> script_hashes(std::string_view html_path) const;

  std::uint64_t hash_key() const { return hash_key_; }
  std::span<const Displacement> displacements() const { return displacements_; }

 private:
  std::uint64_t hash_key_ = 0;
  std::span<const Displacement> displacements_;
  std::span<const AssetEntry> entries_;
  std::span<const std::uint8_t> blob_;
  std::span<const std::string_view> script_hashes_;
};

// The interface built into this program (the table generated from ZARN_UI_DIST);
// defined in zarn_assets_embedded.
const AssetTable& embedded_assets();

struct ServedAsset {
  std::string key;                  // the key that answered, e.g. "/index.html"
  std::vector<std::uint8_t> bytes;  // decompressed
  std::string mime_type;
};

// Answers a request path of the window: drops one trailing "/", percent-decodes,
// then tries the path, path + ".html", path + "/index.html" and "index.html",
// logging each fallback at debug level. None only when even "index.html" is
// missing (an empty table), logged at error level.
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path);

// The content type for a key, chosen by its extension.
std::string_view mime_type_for(std::string_view key);

}  // namespace zarn::assets
