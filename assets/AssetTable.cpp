// Lookup in a generated asset table: one SipHash, one displacement read, one
// key comparison. A key that is not in the table lands on some entry and is
// turned away by the comparison; there is no probing.
#include "assets/AssetTable.hpp"

#include "assets/BrotliStream.hpp"
#include "assets/PerfectHash.hpp"
#include "framework/core/Log.hpp"

namespace zarn::assets {

std::optional<std::size_t> AssetTable::find(std::string_view key) const {
  if (displacements_.empty() || entries_.empty()) return std::nullopt;
  const KeyHashes h = hash_asset_key(key, hash_key_);
  const Displacement d = displacements_[h.g % displacements_.size()];
  const std::uint32_t index = displaced_index(h, d, static_cast<std::uint32_t>(entries_.size()));
  if (entries_[index].key != key) return std::nullopt;
  return index;
}

StoredAsset AssetTable::entry(std::size_t index) const {
  const AssetEntry& e = entries_[index];
  return StoredAsset{e.key, blob_.subspan(e.offset, e.length)};
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
  const auto index = find(key);
  if (!index) return std::nullopt;
  auto plain = decompress_brotli(entry(*index).stored);
  if (!plain) log::error("zarnholt::assets", "stored asset `{}` does not decompress", key);
  return plain;
}

std::vector<StoredAsset> AssetTable::iterate() const {
  std::vector<StoredAsset> all;
  all.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) all.push_back(entry(i));
  return all;
}

std::vector<std::string_view> AssetTable::script_hashes(std::string_view /*html_path*/) const {
  // No page carries hashes of its own, so every page gets the global list.
  return {script_hashes_.begin(), script_hashes_.end()};
}

}  // namespace zarn::assets
