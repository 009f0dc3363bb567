// The program's own copy of each interface store's text, a file per store
// in the data folder, replaced whole at every write: the web engine's local
// storage can lose every key at once on a full disk, and reports no error
// when it does. The interface restores lost keys from here at start.
#pragma once
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::storecopies {

// The largest text kept for one store.
inline constexpr std::size_t kMaxCopyBytes = 16 * 1024 * 1024;

// A store key is a file name here: lower-case letters, digits and dashes.
bool is_store_key(std::string_view key);

// Replaces the copy of `key` with `text`, or removes it when there is none.
// The error text says what failed, in the system's words.
std::expected<void, std::string> write_copy(const std::filesystem::path& data_dir, std::string_view key,
                                            const std::optional<std::string>& text);

// Every copy kept, by key; files that are not copies are left out.
std::map<std::string, std::string> read_copies(const std::filesystem::path& data_dir);

}  // namespace zarn::storecopies
