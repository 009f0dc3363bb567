// Brotli (RFC 7932) at the highest quality and OpenSSL's SHA-256.
#include "tools/asset-table-gen/Compression.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace zarn::assetgen {
namespace {

// Compresses a set of files on several threads and computes the quoted SHA-256 strings for
// scripts. compress_all sorts file indices by size, and its workers draw from that list through
// one atomic counter, calling compress_one for each file. Results are stored under the original
// file index, so the output order does not depend on scheduling. script_hash and is_script are
// independent of that work.
std::expected<std::string, std::string> compress_one(const DistFile& file) {
  std::string out(BrotliEncoderMaxCompressedSize(file.bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  const bool ok = BrotliEncoderCompress(
      kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, file.bytes.size(),
      reinterpret_cast<const std::uint8_t*>(file.bytes.data()), &size,
      reinterpret_cast<std::uint8_t*>(out.data()));
  if (!ok) return std::unexpected("brotli could not compress " + file.key);
  out.resize(size);
  return out;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> compress_all(const std::vector<DistFile>& files,
                                                                  unsigned threads) {
  std::vector<std::expected<std::string, std::string>> results(files.size());
  // Largest first: the biggest chunk sets the wall time, so it must not start last.
  std::vector<std::size_t> order(files.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return files[a].bytes.size() > files[b].bytes.size();
  });
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // Each fetch-and-increment hands out a position once, so no two workers write the same results
    // element and no lock is needed.
    for (std::size_t n = next++; n < order.size(); n = next++)
      results[order[n]] = compress_one(files[order[n]]);
  };
  std::vector<std::jthread> pool;
  // The calling thread works too: 3 files and 4 threads give a count of 3, so 2 extra threads.
  // With no files the count is 1 and the loop ends at once.
  const unsigned count = std::max(1u, std::min<unsigned>(threads, files.size()));
  for (unsigned t = 1; t < count; ++t) pool.emplace_back(work);
  work();
  // Must come before results is read, as workers may still be writing to it.
  pool.clear();  // joins

  std::vector<std::string> streams;
  streams.reserve(files.size());
  // Walks in file order, so with several failures the first file's error is returned, whichever
  // thread finished first.
  for (auto& result : results) {
    if (!result) return std::unexpected(result.error());
    streams.push_back(std::move(*result));
  }
  return streams;
}

std::string script_hash(std::string_view plain) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  EVP_Digest(plain.data(), plain.size(), digest, &digest_size, EVP_sha256(), nullptr);
  // A 32-byte digest needs 4 * 11 = 44 characters; the extra one holds the terminating NUL that
  // EVP_EncodeBlock writes, and the resize below drops it.
  std::string base64(4 * ((digest_size + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest,
                                      static_cast<int>(digest_size));
  base64.resize(static_cast<std::size_t>(written));
  return "'sha256-" + base64 + "'";
}

bool is_script(std::string_view key) { return key.ends_with(".js"); }

}  // namespace zarn::assetgen
