// libpng reports errors by longjmp; every C++ object the jump could cross is
// created before setjmp and reached through a pointer that does not change
// after it, so the jump leaves nothing half-built.
#include "screenshot/PngCodec.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>
#include <memory>

namespace zarn::screenshot {

namespace {

// Fast deflate with the Sub and Up filters: screen images compress well with
// them, and a 4K capture stays well under a second (see bench/screenshot).
constexpr int kCompressionLevel = 1;
// libpng chooses between these two for each row by its own heuristic, so a row may use either one.
constexpr int kFilters = PNG_FILTER_SUB | PNG_FILTER_UP;
// Text, colour-profile and other ancillary chunks never need more than this.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// The one object all the callbacks share: decode and encode_png register it as both the error
// pointer and the I/O pointer, so it must outlive the png struct. Encoding uses sink; decoding
// uses file when it is set, else input and offset.
struct CodecState {
  // Stays empty until on_error runs, which the cleanup branches use to tell a failed info
  // allocation from an error libpng raised.
  std::string error;
  // Encoding
  const PngSink* sink = nullptr;
  // Decoding from memory or from a file
  std::span<const std::uint8_t> input;
  // Next unread byte of input. It never passes input.size(), which keeps the subtraction in
  // read_bytes from wrapping.
  std::size_t offset = 0;
  std::FILE* file = nullptr;
};

// libpng requires its error handler not to return. This one keeps the first message, then jumps to
// the setjmp in decode or encode_png, whose branch frees the structs and turns the text into the
// returned error.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<CodecState*>(png_get_error_ptr(png));
  if (state->error.empty()) state->error = message ? message : "unknown PNG error";
  png_longjmp(png, 1);
}

// Warnings are dropped, and libpng carries on with the image after one.
void on_warning(png_structp, png_const_charp) {}

// A false from the sink becomes a libpng error, so encoding stops at that piece and no later one
// is delivered.
void write_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* state = static_cast<CodecState*>(png_get_io_ptr(png));
  if (!(*state->sink)(data, size)) png_error(png, "writing the PNG data failed");
}

void flush_bytes(png_structp) {}

// libpng expects exactly size bytes or no return at all, so every short read ends in png_error,
// which jumps away.
void read_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* state = static_cast<CodecState*>(png_get_io_ptr(png));
  if (state->file) {
    if (std::fread(data, 1, size, state->file) != size) {
      // Only a stream error makes errno meaningful; a plain end of file falls through to the next
      // message.
      if (std::ferror(state->file)) png_error(png, std::strerror(errno));
      png_error(png, "unexpected end of PNG data");
    }
    return;
  }
  // Comparing with what remains, rather than adding size to offset, cannot overflow. With 100
  // bytes and offset 96, a request for 8 fails because only 4 are left.
  if (state->input.size() - state->offset < size) png_error(png, "unexpected end of PNG data");
  std::memcpy(data, state->input.data() + state->offset, size);
  state->offset += size;
}

std::expected<RgbaImage, std::string> decode(CodecState& source, std::size_t max_bytes) {
  // The caller has read and checked the 8-byte signature.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::unexpected("out of memory creating the PNG decoder");
  png_infop info = png_create_info_struct(png);
  auto state = &source;
  auto image = std::make_unique<RgbaImage>();
  auto rows = std::make_unique<std::vector<png_bytep>>();
  png_set_error_fn(png, state, on_error, on_warning);
  png_set_read_fn(png, state, read_bytes);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  // Tells libpng that the signature is already consumed, so it starts at the first chunk. Without
  // this it would look for the signature there and reject the file.
  png_set_sig_bytes(png, 8);

  // setjmp returns 0 on the direct call and 1 when on_error jumps back. Every libpng error below
  // this line therefore lands in this branch.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return std::unexpected(state->error.empty() ? "out of memory decoding the PNG image" : "invalid PNG image: " + state->error);
  }
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  // Checked before any pixel memory is allocated.
  std::uint64_t bytes = std::uint64_t{width} * height * 4;
  // PNG dimensions stay below 2^31, so the 64-bit product cannot wrap. A 20000x20000 header needs
  // 1,600,000,000 bytes and is refused under the default cap of 536,870,912.
  if (bytes > max_bytes) {
    // This return does not pass through the setjmp branch, so it has to free the structs itself.
    png_destroy_read_struct(&png, &info, nullptr);
    return std::unexpected(fmt::format("image of {}x{} pixels is too large to decode (limit {} MiB)", width, height,
                                       max_bytes >> 20));
  }
  // Any colour type and depth becomes 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Adds an opaque alpha byte only where the image has no alpha of its own; existing alpha, or
  // transparency expanded above, is kept.
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the transformations to info, so the row size checked next is that of the output and
  // not of the file.
  png_read_update_info(png, info);
  // The row pointers are spaced width * 4 bytes apart, so a longer row would make libpng write
  // past its place in the buffer.
  if (png_get_rowbytes(png, info) != std::size_t{width} * 4) png_error(png, "unsupported pixel layout");

  *image = RgbaImage(width, height);
  rows->resize(height);
  // The pointers lead into the pixel buffer itself, so they can be taken only after the image has
  // its final size.
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = image->pixel(0, y);
  png_read_image(png, rows->data());
  // Reads the chunks after the pixels up to the end marker, so a file cut off there still fails
  // although its pixels are complete.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return std::move(*image);
}

}  // namespace

std::expected<void, std::string> encode_png(const RgbaImage& image, const PngSink& sink) {
  if (image.width == 0 || image.height == 0) return std::unexpected("cannot encode an image without pixels");
  // libpng reads height full rows through bare pointers, so a buffer shorter than the stated size
  // must be turned away here.
  if (image.pixels.size() < image.row_bytes() * image.height) return std::unexpected("image buffer is too short");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::unexpected("out of memory creating the PNG encoder");
  png_infop info = png_create_info_struct(png);
  CodecState storage;
  auto state = &storage;
  state->sink = &sink;
  auto rows = std::make_unique<std::vector<png_bytep>>(image.height);
  // png_write_image takes non-const row pointers but only reads through them, hence the cast.
  for (std::uint32_t y = 0; y < image.height; ++y)
    (*rows)[y] = const_cast<png_bytep>(image.pixel(0, y));
  png_set_error_fn(png, state, on_error, on_warning);
  png_set_write_fn(png, state, write_bytes, flush_bytes);

  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::unexpected(state->error.empty() ? "out of memory encoding the PNG image" : "encoding PNG failed: " + state->error);
  }
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilters);
  png_write_info(png, info);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

// Collects the pieces in memory. Its sink always returns true, so an error here comes from the
// checks or from libpng.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image) {
  std::vector<std::uint8_t> out;
  auto done = encode_png(image, [&out](const std::uint8_t* data, std::size_t size) {
    out.insert(out.end(), data, data + size);
    return true;
  });
  if (!done) return std::unexpected(done.error());
  return out;
}

std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes, std::size_t max_bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::unexpected("not a PNG image");
  CodecState state;
  state.input = bytes;
  // Starts past the signature, matching the 8 bytes that decode declares as already read.
  state.offset = 8;
  return decode(state, max_bytes);
}

std::expected<RgbaImage, std::string> decode_png_file(const std::filesystem::path& path, std::size_t max_bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (!file) return std::unexpected(fmt::format("could not open {}: {}", path.string(), std::strerror(errno)));
  // Closes the file on every return below; decode only borrows it.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    if (std::ferror(file)) return std::unexpected(fmt::format("could not read {}: {}", path.string(), std::strerror(errno)));
    return std::unexpected(fmt::format("{} is not a PNG image", path.string()));
  }
  CodecState state;
  // The stream now stands just after the signature, where decode expects it.
  state.file = file;
  return decode(state, max_bytes);
}

}  // namespace zarn::screenshot
