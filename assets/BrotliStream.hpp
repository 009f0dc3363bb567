// Decoding of the table's stored entries: a brotli stream read through a
// 4,096-byte input buffer and written through a 4,096-byte output buffer.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::assets {

inline constexpr std::size_t kBrotliBufferSize = 4096;

// The decoded bytes, or none when the stream is damaged or truncated.
std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stored);

}  // namespace zarn::assets
