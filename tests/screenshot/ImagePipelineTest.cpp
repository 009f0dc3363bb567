// The image path every capture takes: PNG encode and decode (with the size
// cap that stops decompression bombs), the triangle-filter preview and its
// data URL.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "DataUrl.hpp"
#include "screenshot/PngCodec.hpp"
#include "screenshot/Preview.hpp"

namespace zarn::screenshot {
namespace {

// Checks the image path in memory, from pixels to PNG or data URL and back to pixels.
// Single-colour images built here feed the resizing, data URL and PNG tests, since any wrong
// weight or channel shows up at once in a constant colour. The data URL test runs the whole chain
// of scaling, encoding and decoding. The refusal test takes valid PNG bytes and then cuts them or
// rewrites their header, so each error has a known cause.
RgbaImage solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  RgbaImage image(w, h);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
    image.pixels[i + 3] = a;
  }
  return image;
}

// Widths above 1440 are scaled to 1440 and the height follows, rounded down but never below 1. For
// 1441x900 that is 900 * 1440 / 1441 = 899.4, so 899; for 10000x3 it is 0.43, raised to 1.
TEST(Preview, SizeKeepsNarrowImagesAndBoundsWideOnes) {
  struct Row {
    const char* why;
    std::uint32_t w, h, pw, ph;
  } rows[] = {
      {"exactly the bound: kept", 1440, 900, 1440, 900},
      {"one pixel wider: scaled", 1441, 900, 1440, 899},
      {"height rounds down", 2880, 1621, 1440, 810},
      {"a very flat image keeps one row", 10000, 3, 1440, 1},
      {"4K", 3840, 2160, 1440, 810},
      {"tiny", 1, 1, 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto [w, h] = preview_size(row.w, row.h);
    EXPECT_EQ(w, row.pw);
    EXPECT_EQ(h, row.ph);
  }
}

TEST(Preview, TriangleFilterMatchesHandComputedWeights) {
  // Rows differ by 20 in red, so the halving of the height averages them;
  // red steps 0,40,80,120 across columns, so halving the width weighs four
  // neighbours 1/8, 3/8, 3/8, 1/8 inside and three (3/7, 3/7, 1/7) at the
  // left edge.
  RgbaImage source(2880, 2);
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 2880; ++x) {
      auto* p = source.pixel(x, y);
      // The largest red is 3 * 40 + 20 = 140, so the byte never wraps and the hand-computed
      // averages hold. The other channels are constant and must come out unchanged.
      p[0] = static_cast<std::uint8_t>((x % 4) * 40 + y * 20);
      p[1] = 200;
      p[2] = 0;
      p[3] = 255;
    }
  RgbaImage out = resize_triangle(source, 1440, 1);
  ASSERT_EQ(out.width, 1440u);
  ASSERT_EQ(out.height, 1u);
  EXPECT_EQ(out.pixel(0, 0)[0], 39);  // (0*3 + 40*3 + 80) / 7 + 10 = 38.57
  EXPECT_EQ(out.pixel(1, 0)[0], 90);  // (40 + 80*3 + 120*3 + 0) / 8 + 10
  EXPECT_EQ(out.pixel(2, 0)[0], 50);  // (120 + 0*3 + 40*3 + 80) / 8 + 10
  EXPECT_EQ(out.pixel(3, 0)[0], 90);  // the pattern repeats every two outputs
  EXPECT_EQ(out.pixel(1, 0)[1], 200);
  EXPECT_EQ(out.pixel(1, 0)[3], 255);
}

TEST(Preview, ConstantColourStaysConstant) {
  // Neither 3001 / 1440 nor 7 / 3 is a whole number, so the weights change from one output pixel
  // to the next. The colour survives if each set of weights sums to 1 and the result is rounded,
  // not cut: 98.99 must give 99.
  RgbaImage out = resize_triangle(solid(3001, 7, 12, 200, 99, 128), 1440, 3);
  for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
    ASSERT_EQ(out.pixels[i], 12);
    ASSERT_EQ(out.pixels[i + 1], 200);
    ASSERT_EQ(out.pixels[i + 2], 99);
    ASSERT_EQ(out.pixels[i + 3], 128);
  }
}

TEST(Preview, DataUrlHoldsAPngOfThePreviewSize) {
  struct Row {
    const char* why;
    std::uint32_t w, h, pw, ph;
  } rows[] = {
      {"kept as is", 1440, 4, 1440, 4},
      {"scaled down", 1441, 4, 1440, 3},
      {"flat", 10000, 3, 1440, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto url = preview_data_url(solid(row.w, row.h, 1, 2, 3));
    ASSERT_TRUE(url) << url.error();
    auto image = testing::decode_data_url(*url);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, row.pw);
    EXPECT_EQ(image->height, row.ph);
    // Blue was 3 in every source pixel, so scaling and the PNG round trip must both leave it at 3.
    EXPECT_EQ(image->pixel(0, 0)[2], 3);
  }
}

TEST(Base64, StandardAlphabetPadded) {
  struct Row {
    // The last input has bytes above 0x7f, which go wrong if a signed char is sign-extended. Its
    // 24 bits split into 63, 63, 59, 59, which the alphabet maps to "//77".
    std::string in, out;
  } rows[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfb", "//77"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(base64_encode(row.in), row.out);
  }
}

TEST(Png, RoundTripKeepsEveryByte) {
  RgbaImage image(37, 5);
  // The 740 bytes wrap modulo 256 and the alpha varies with them, so colours under a low alpha
  // must also come back exactly.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
  auto png = encode_png(image);
  ASSERT_TRUE(png) << png.error();
  auto back = decode_png(*png);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->width, 37u);
  EXPECT_EQ(back->height, 5u);
  EXPECT_EQ(back->pixels, image.pixels);
}

// A real PNG whose header then claims another size (CRC fixed up), as a
// decompression bomb would.
std::vector<std::uint8_t> png_claiming(std::uint32_t w, std::uint32_t h) {
  auto png = *encode_png(solid(4, 4, 9, 9, 9));
  // Writes v with the highest byte first, as PNG stores its numbers: 4000 becomes 00 00 0f a0.
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put(16, w);  // signature 8, length 4, "IHDR" 4
  put(20, h);
  // The CRC covers the chunk type and data, 4 + 13 = 17 bytes from offset 12, and is stored right
  // after them at 29. It must be computed after both sizes are written, otherwise a checksum
  // mismatch could be what the decoder rejects.
  put(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

TEST(Png, DecodeRefusesBadAndOversizedInput) {
  auto small = *encode_png(solid(10, 10, 1, 1, 1));
  auto truncated = small;
  truncated.resize(small.size() / 2);
  struct Row {
    const char* why;
    std::vector<std::uint8_t> bytes;
    // The cap counts decoded bytes: 10 * 10 * 4 = 400 fits a cap of 400 but not 399. The 4000x4000
    // claim needs 64000000 bytes and has to stay below kMaxDecodedBytes, so that its missing data
    // is reported and not its size.
    std::size_t cap;
    const char* error;  // a part of the text; null: decodes
  } rows[] = {
      {"exactly at the cap", small, 400, nullptr},
      {"one byte over the cap", small, 399, "too large"},
      {"header claims 100000x100000", png_claiming(100000, 100000), kMaxDecodedBytes, "too large"},
      {"header claims more than the data holds", png_claiming(4000, 4000), kMaxDecodedBytes, "invalid PNG image"},
      {"cut in the middle", truncated, kMaxDecodedBytes, "invalid PNG image"},
      {"not a PNG", std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, kMaxDecodedBytes, "not a PNG"},
      {"empty", {}, kMaxDecodedBytes, "not a PNG"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto image = decode_png(row.bytes, row.cap);
    if (!row.error) {
      EXPECT_TRUE(image) << image.error();
    } else {
      ASSERT_FALSE(image);
      EXPECT_NE(image.error().find(row.error), std::string::npos) << image.error();
    }
  }
}

}  // namespace
}  // namespace zarn::screenshot
