// Brotli stream decoding with bounded buffers: the stored stream is fed in
// chunks of at most 4,096 bytes and every filled output buffer is appended to
// the result, so decoding never needs the plain size up front.
#include "assets/BrotliStream.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace zarn::assets {

std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::array<std::uint8_t, kBrotliBufferSize> input{};
  std::array<std::uint8_t, kBrotliBufferSize> output{};
  std::vector<std::uint8_t> plain;
  std::size_t consumed = 0;  // bytes of `stored` copied into the input buffer so far

  std::size_t available_in = 0;
  const std::uint8_t* next_in = input.data();
  for (;;) {
    if (available_in == 0 && consumed < stored.size()) {
      const std::size_t chunk = std::min(input.size(), stored.size() - consumed);
      std::memcpy(input.data(), stored.data() + consumed, chunk);
      consumed += chunk;
      available_in = chunk;
      next_in = input.data();
    }
    std::size_t available_out = output.size();
    std::uint8_t* next_out = output.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    plain.insert(plain.end(), output.data(), next_out);

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is not what the
        // generator wrote.
        if (available_in != 0 || consumed != stored.size()) return std::nullopt;
        return plain;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stored.size()) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace zarn::assets
