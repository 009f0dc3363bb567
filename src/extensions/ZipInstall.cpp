// Archive entries never become links, permission bits and times are not
// applied, and every file is opened with O_NOFOLLOW inside a staging folder
// this code made itself, so an archive cannot write outside it.
#include "extensions/ZipInstall.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "extensions/Manifest.hpp"
#include "framework/core/Log.hpp"

namespace zarn::extensions {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogTarget = "zarnholt_lib::extensions";
constexpr std::size_t kCopyBuffer = 8192;
constexpr const char* kManifestMismatch = "installed, but the manifest didn't load \xE2\x80\x94 check extension.json";

std::string os_error(int error) { return std::system_category().message(error); }

std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t MiB = 1ull << 20;
  if (bytes >= MiB && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// The error code overload keeps a failed removal from throwing, so the caller can still return its
// own error.
void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

struct ArchiveCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct EntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Streams one entry to disk in 8 KiB pieces. `written` belongs to the whole archive, not this
// entry, so the limit holds for the sum: with a limit of 100, entries of 60 and 50 bytes fail in
// the second. On failure a partial file stays behind for the caller to remove with the staging
// folder.
std::expected<void, std::string> copy_entry(zip_file_t* entry, const fs::path& target, std::uint64_t& written,
                                            std::uint64_t max_bytes) {
  // O_NOFOLLOW refuses a link at the last path component, and O_TRUNC lets a later entry with the
  // same name replace the earlier one. The mode is cut down by the process umask.
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(os_error(errno));
  std::vector<char> buffer(kCopyBuffer);
  std::expected<void, std::string> result;
  for (;;) {
    zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
    if (got < 0) {
      result = std::unexpected(std::string(zip_file_strerror(entry)));
      break;
    }
    if (got == 0) break;
    // Counts before writing, so the piece that passes the limit does not reach the disk, whatever
    // size the archive declared.
    written += static_cast<std::uint64_t>(got);
    if (written > max_bytes) {
      result = std::unexpected("archive unpacks to more than " + size_text(max_bytes));
      break;
    }
    // write may take only part of the piece, so the loop goes on from `off`; an interrupted call
    // is simply repeated.
    for (zip_int64_t off = 0; off < got;) {
      ssize_t n = ::write(fd, buffer.data() + off, static_cast<std::size_t>(got - off));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = std::unexpected(os_error(errno));
        break;
      }
      off += n;
    }
    // The inner break leaves only the write loop, so a write error has to end the read loop here.
    if (!result) break;
  }
  // The descriptor is closed on success and failure alike. A close error counts only when nothing
  // failed before, so the first error is the one reported.
  if (::close(fd) != 0 && result) result = std::unexpected(os_error(errno));
  return result;
}

std::expected<void, std::string> unpack(zip_t* archive, const fs::path& staging, const UnpackLimits& limits) {
  zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.max_entries)
    return std::unexpected("archive has more than " + std::to_string(limits.max_entries) + " entries");
  // The sizes the archive declares are checked first, so a bomb is refused
  // before anything is written; the copy counts real bytes as well.
  std::uint64_t declared = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // A size that the archive does not state adds nothing here; copy_entry still counts its real
    // bytes.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
      declared += st.size;
    if (declared > limits.max_unpacked_bytes)
      return std::unexpected("archive unpacks to more than " + size_text(limits.max_unpacked_bytes));
  }

  std::uint64_t written = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry) return std::unexpected(std::string(zip_strerror(archive)));
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw) return std::unexpected(std::string(zip_strerror(archive)));
    std::string_view name(raw);
    // The name is checked before a path is built from it, and one bad name ends the whole unpack;
    // files already written are left to the caller.
    auto inside = enclosed_name(name);
    if (!inside) return std::unexpected("unsafe path in zip: " + std::string(name));
    fs::path target = staging / *inside;
    std::error_code ec;
    if (name.ends_with('/') || name.ends_with('\\')) {
      fs::create_directories(target, ec);
      if (ec) return std::unexpected(ec.message());
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    if (ec) return std::unexpected(ec.message());
    if (auto copied = copy_entry(entry.get(), target, written, limits.max_unpacked_bytes); !copied) return copied;
  }
  return {};
}

// The id named by the staged manifest, when it has a readable one.
std::optional<std::string> staged_manifest_id(const fs::path& staging) {
  std::ifstream in(staging / kManifestFile, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  auto manifest = parse_manifest(text.str());
  if (!manifest) return std::nullopt;
  return manifest->id;
}

}  // namespace

// Walks the parts between slashes and keeps them as a stack, where ".." drops the last one.
// "a/./b/../c" gives a/c, while "a/../../b" is refused because the second ".." finds the stack
// empty. Empty parts are skipped, so "a//b" and "a/b/" both give a/b.
std::optional<fs::path> enclosed_name(std::string_view name) {
  if (name.find('\0') != std::string_view::npos || name.starts_with('/')) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    auto end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    auto part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  fs::path out;
  for (auto part : parts) out /= fs::path(std::string(part));
  return out;
}

// The folder sits beside the destination because a rename cannot cross file systems: /x/foo gives
// /x/.foo.installing.
fs::path staging_folder_of(const fs::path& destination) {
  std::string name = destination.filename().string();
  if (name.empty()) name = "ext";
  return destination.parent_path() / ("." + name + ".installing");
}

std::expected<void, std::string> install_zip_blocking(std::string_view bytes, const fs::path& destination,
                                                      const std::string& expected_id, const UnpackLimits& limits) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the bytes with the caller: libzip reads them in place, so they must outlive
  // `archive`.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  std::unique_ptr<zip_t, ArchiveCloser> archive;
  if (source) {
    archive.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    // An opened archive owns its source; after a failed open it is still ours to free.
    if (!archive) zip_source_free(source);
  }
  if (!archive) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return std::unexpected("not a valid zip: " + text);
  }
  zip_error_fini(&error);

  fs::path root = destination.parent_path();
  if (root.empty()) return std::unexpected(std::string("invalid destination"));
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return std::unexpected(ec.message());
  fs::path staging = staging_folder_of(destination);
  // Files left by an interrupted run would otherwise end up in the new copy.
  remove_quietly(staging);
  fs::create_directories(staging, ec);
  if (ec) {
    remove_quietly(staging);
    return std::unexpected(ec.message());
  }

  // A half-unpacked copy goes at once: on a full disk it holds the space
  // that the user needs back.
  if (auto unpacked = unpack(archive.get(), staging, limits); !unpacked) {
    remove_quietly(staging);
    return unpacked;
  }

  // A manifest that is absent or cannot be read yields no id and does not stop the install; only a
  // readable one with a different id does.
  if (auto id = staged_manifest_id(staging); id && *id != expected_id) {
    remove_quietly(staging);
    return std::unexpected(std::string(kManifestMismatch));
  }

  // Swap in one step: the old copy is never missing, not even briefly.
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
    // errno is saved first, since the cleanup and logging below can change it. EEXIST just means
    // an older copy is there, and only then is the exchange tried.
    int rename_error = errno;
    if (rename_error != EEXIST) {
      remove_quietly(staging);
      log::warn(kLogTarget, "ext install: finalize rename failed for {}: {}", destination.string(), os_error(rename_error));
      return std::unexpected("could not finalize install: " + os_error(rename_error));
    }
    // Until this succeeds the staging path holds the new copy, so a failed exchange discards that
    // one and leaves the installed copy in place.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0) {
      int exchange_error = errno;
      remove_quietly(staging);
      log::warn(kLogTarget, "ext install: could not remove old copy at {}: {}", destination.string(),
                os_error(exchange_error));
      return std::unexpected("could not replace the old copy (" + os_error(exchange_error) +
                             ") \xE2\x80\x94 close the extension's window/pane and try again");
    }
    remove_quietly(staging);  // now the old copy
  }
  log::info(kLogTarget, "ext install: swapped new copy into {}", destination.string());
  return {};
}

}  // namespace zarn::extensions
