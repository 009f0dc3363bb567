/*
 * Keeps one file per key, stores/<key>.json under the data folder, and reads the files back into a
 * map. Both directions share the key check, the suffix and the size limit, so reading skips a file
 * whose name or size write_copy would have refused. Nothing is cached: each call goes to the disk.
 */
#include "app/StoreCopies.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/files/ReplaceFile.hpp"

namespace zarn::storecopies {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kSuffix = ".json";

fs::path folder_of(const fs::path& data_dir) { return data_dir / "stores"; }
}  // namespace

// No slash or dot passes, so a key like "../x" cannot point outside the folder.
bool is_store_key(std::string_view key) {
  if (key.empty() || key.size() > 64 || key.front() < 'a' || key.front() > 'z') return false;
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

std::expected<void, std::string> write_copy(const fs::path& data_dir, std::string_view key,
                                            const std::optional<std::string>& text) {
  if (!is_store_key(key)) return std::unexpected("not a store key: " + std::string(key));
  auto folder = folder_of(data_dir);
  auto file = folder / (std::string(key) + std::string(kSuffix));
  if (!text) {
    std::error_code ec;
    // Removing a copy that does not exist sets no error, so a repeated removal succeeds too.
    fs::remove(file, ec);
    if (ec) return std::unexpected("cannot remove the copy of " + std::string(key) + ": " + ec.message());
    return {};
  }
  if (text->size() > kMaxCopyBytes) return std::unexpected("the text of " + std::string(key) + " is too large to keep");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected("cannot make " + folder.string() + ": " + ec.message());
  files::ReplaceOptions options;
  options.mode = 0600;
  auto replaced = files::replace_file(file, *text, options);
  if (!replaced) return std::unexpected(std::strerror(replaced.error().error));
  return {};
}

std::map<std::string, std::string> read_copies(const fs::path& data_dir) {
  std::map<std::string, std::string> copies;
  std::error_code ec;
  // When the folder does not exist yet, the iterator starts at its end and the map stays empty.
  for (const auto& entry : fs::directory_iterator(folder_of(data_dir), ec)) {
    auto name = entry.path().filename().string();
    if (!name.ends_with(kSuffix)) continue;
    auto key = name.substr(0, name.size() - kSuffix.size());
    std::error_code type_ec;
    if (!is_store_key(key) || !entry.is_regular_file(type_ec)) continue;
    // file_size returns the largest value on failure, so a file of unknown size is skipped as
    // well.
    if (entry.file_size(type_ec) > kMaxCopyBytes || type_ec) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) continue;
    copies.emplace(std::move(key), std::move(text).str());
  }
  return copies;
}

}  // namespace zarn::storecopies
