/*
 * Lists one folder for the editor and puts its entries in display order. list_dir picks the
 * folder, resolves it, checks that it is a directory, then reads each entry's own type and size
 * before sort_entries and parent_of finish the result. System calls use the resolved path, while
 * the names and paths handed out go through path_text. Sorting rests on keys that sort_key builds
 * by decoding each code point, lower-casing it and encoding it again.
 */
#include "editor/DirListing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "editor/HomeDir.hpp"
#include "editor/PathChecks.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::editor {

namespace {

// Case mapping from the C.UTF-8 locale, independent of the user's locale
// (a Turkish locale would map "I" differently); null when it is missing.
locale_t case_locale() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

// Chooses one to four bytes by the size of the code point: U+00E9 takes two, 0xC0 | 3 and 0x80 |
// 0x29, giving C3 A9.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Expects `length` to fit the bytes at `at` and does not check it. The mask drops the length
// marker from the first byte, 0x1F for two bytes: C3 A9 gives 3, then 3 << 6 | 0x29, which is
// 0xE9.
std::uint32_t decode(std::string_view text, std::size_t at, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + i])); };
  if (length == 1) return byte(0);
  std::uint32_t c = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = c << 6 | (byte(i) & 0x3F);
  return c;
}

struct CloseDir {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// A path that realpath cannot resolve is passed on unchanged, so list_dir's own checks decide what
// to report.
std::string resolve(const std::string& chosen) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(chosen.c_str(), nullptr), &std::free);
  if (!real) return chosen;
  return strip_verbatim_prefix(real.get());
}

std::optional<std::string> parent_of(const std::string& dir) {
  std::filesystem::path path(dir);
  if (!path.has_relative_path()) return std::nullopt;  // the root, or empty
  return path_text(path.parent_path().native());
}

}  // namespace

std::string strip_verbatim_prefix(std::string path) {
  constexpr std::string_view kUnc = R"(\\?\UNC\)", kVerbatim = R"(\\?\)";
  // The longer prefix is tested first because it also begins with the shorter one;
  // \\?\UNC\srv\share becomes \\srv\share.
  if (path.starts_with(kUnc)) return R"(\\)" + path.substr(kUnc.size());
  if (path.starts_with(kVerbatim)) return path.substr(kVerbatim.size());
  return path;
}

std::string sort_key(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  locale_t locale = case_locale();
  for (std::size_t at = 0; at < name.size();) {
    std::size_t length = text::code_point_length(name, at);
    std::uint32_t c = decode(name, at, length);
    // Without the locale only A to Z are mapped, and other letters keep their case in the key.
    if (locale) c = static_cast<std::uint32_t>(::towlower_l(static_cast<wint_t>(c), locale));
    else if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    append_utf8(key, c);
    at += length;
  }
  return key;
}

void sort_entries(std::vector<DirEntryInfo>& entries) {
  std::vector<std::pair<std::string, DirEntryInfo>> keyed;
  keyed.reserve(entries.size());
  // std::move is only a cast here, so sort_key still reads an intact name before the pair takes
  // the entry over.
  for (auto& entry : entries) keyed.emplace_back(sort_key(entry.name), std::move(entry));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.second.is_dir != b.second.is_dir) return a.second.is_dir;
    return a.first < b.first;
  });
  entries.clear();
  for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
}

FileResult<DirListing> list_dir(const std::optional<std::string>& path) {
  std::string chosen = path && !text::is_blank(*path) ? *path : home_dir();
  if (auto problem = nul_problem(chosen)) return std::unexpected(*problem);
  std::string resolved = resolve(chosen);
  DirListing listing;
  listing.dir = path_text(resolved);

  struct stat info {};
  if (::stat(resolved.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return std::unexpected("not a directory: " + listing.dir);
  std::unique_ptr<DIR, CloseDir> dir(::opendir(resolved.c_str()));
  if (!dir) return std::unexpected(failure_text(resolved, errno));

  while (true) {
    errno = 0;
    const dirent* item = ::readdir(dir.get());
    if (!item) break;  // the end, or an entry that could not be read
    std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat own {};
    // A link is described as itself, so one that points to a folder is listed as a non-folder with
    // the link's own size. An entry removed since readdir is skipped.
    if (::fstatat(::dirfd(dir.get()), item->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
    DirEntryInfo entry;
    entry.name = path_text(name);
    entry.path = path_text((std::filesystem::path(resolved) / std::string(name)).native());
    entry.is_dir = S_ISDIR(own.st_mode);
    entry.size = entry.is_dir ? 0 : static_cast<std::uint64_t>(own.st_size);
    listing.entries.push_back(std::move(entry));
  }
  sort_entries(listing.entries);
  listing.parent = parent_of(resolved);
  return listing;
}

}  // namespace zarn::editor
