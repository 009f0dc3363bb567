/*
 * Computes stamps of file content and moves them to and from JSON. current_stamp opens the file,
 * compares its size with the expected one, and reads and hashes it only when they agree; stamp_of
 * joins those bytes with the stat data. same_content then compares two stamps by size and hash.
 */
#include "editor/DiskStamp.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>

#include "base/process/UniqueFd.hpp"

namespace zarn::editor {

namespace {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High four bits first: the byte 0xAF becomes "af", so 32 digest bytes give 64 characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace

DiskStamp stamp_of(const struct stat& info, std::string_view bytes) {
  auto ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  return {static_cast<std::uint64_t>(info.st_size), std::to_string(ns), sha256_hex(bytes)};
}

std::expected<std::optional<DiskStamp>, int> current_stamp(const std::string& path, std::uint64_t expected_size) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer to appear.
  process::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd && errno == ENOENT) return std::nullopt;
  if (!fd) return std::unexpected(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(errno);
  // The empty hash never equals a computed one, so same_content is false against a stamp_of result
  // even for a non-regular file of the expected size.
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) != expected_size)
    return DiskStamp{static_cast<std::uint64_t>(info.st_size), {}, {}};
  std::string bytes(static_cast<std::size_t>(expected_size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return stamp_of(info, bytes);
}

bool same_content(const DiskStamp& a, const DiskStamp& b) { return a.size == b.size && a.hash == b.hash; }

ordered_json to_json(const DiskStamp& stamp) {
  return ordered_json{{"size", stamp.size}, {"mtime", stamp.mtime}, {"hash", stamp.hash}};
}

std::optional<DiskStamp> stamp_from_json(const json& value) {
  if (!value.is_object()) return std::nullopt;
  auto size = value.find("size");
  auto mtime = value.find("mtime");
  auto hash = value.find("hash");
  // A negative size is refused here because the unsigned read below would turn -1 into
  // 18446744073709551615.
  if (size == value.end() || !size->is_number_integer() || size->get<std::int64_t>() < 0 || mtime == value.end() || !mtime->is_string() ||
      hash == value.end() || !hash->is_string())
    return std::nullopt;
  return DiskStamp{size->get<std::uint64_t>(), mtime->get<std::string>(), hash->get<std::string>()};
}

}  // namespace zarn::editor
