// The PNG encoder, checked by decoding its files with the engine's own decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/decoders.h"
#include "image/image.h"
#include "image/png_encoder.h"
#include "tests/support/fatal_error.h"

namespace {

// An image whose every byte, pad included, differs from its neighbours.
void FillPattern(image_c &image, int32_t width, int32_t height, int32_t depth, int32_t pad) {
  image.Create(width, height, depth, pad);
  for (int32_t i = 0; i < image.RowSize() * height; i++)
    image.pixels[i] = uint8_t(i * 37 + i / 7);
}

TEST(PngEncoder, DecodesToTheSamePixels) {
  // The decoder is asked for the depth the file holds, in the order the image had: grey stays
  // grey, colour comes back in the same channel order, and 32-bit images lose their fourth byte
  // (the decoder's filler is 0).
  struct {
    int32_t depth, pad, decoded_depth;
  } cases[] = {{8, 0, 8}, {8, 3, 8}, {-24, 0, -24}, {24, 1, 24}, {-32, 0, -32}, {32, 2, 32}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " pad " + std::to_string(c.pad));
    image_c image;
    FillPattern(image, 5, 3, c.depth, c.pad);
    std::vector<uint8_t> png;
    EncodePng(image, "frame.png", png);
    image_c decoded;
    DecodePng(decoded, "frame.png", png.data(), int32_t(png.size()), c.decoded_depth);
    ASSERT_EQ(decoded.width, 5);
    ASSERT_EQ(decoded.height, 3);
    ASSERT_EQ(decoded.depth, c.decoded_depth);
    int32_t bytes = image.BytesPerPixel();
    for (int32_t y = 0; y < 3; y++)
      for (int32_t x = 0; x < 5; x++)
        for (int32_t b = 0; b < bytes; b++) {
          uint8_t want = b == 3 ? 0 : image.pixels[y * image.RowSize() + x * bytes + b];
          EXPECT_EQ(decoded.pixels[y * decoded.RowSize() + x * bytes + b], want)
              << x << "," << y << " byte " << b;
        }
  }
}

TEST(PngEncoder, AnAlphaImageBecomesTheAlphaChannel) {
  // Grey gets grey with alpha (colour type 4), colour RGB with alpha (6); the colour comes back
  // red first, and the alpha exactly, whatever the fourth byte of a 32-bit image held.
  struct {
    int32_t depth, pad, colour_type;
  } cases[] = {{8, 0, 4}, {8, 2, 4}, {-24, 0, 6}, {24, 1, 6}, {-32, 0, 6}, {32, 3, 6}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " pad " + std::to_string(c.pad));
    image_c image, alpha;
    FillPattern(image, 5, 3, c.depth, c.pad);
    FillPattern(alpha, 5, 3, 8, 1);
    for (int32_t i = 0; i < alpha.RowSize() * 3; i++)
      alpha.pixels[i] ^= 0x5a;
    std::vector<uint8_t> png;
    EncodePng(image, "picture.png", png, &alpha);
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[25], c.colour_type);
    image_c colour, opacity;
    DecodePngWithAlpha(colour, opacity, "picture.png", png.data(), int32_t(png.size()));
    ASSERT_EQ(colour.depth, c.depth == 8 ? 8 : -24);
    ASSERT_EQ(opacity.depth, 8);
    int32_t bytes = image.BytesPerPixel();
    int32_t colours = colour.BytesPerPixel();
    for (int32_t y = 0; y < 3; y++)
      for (int32_t x = 0; x < 5; x++) {
        const uint8_t *pixel = image.pixels + y * image.RowSize() + x * bytes;
        for (int32_t b = 0; b < colours; b++)
          EXPECT_EQ(colour.pixels[y * colour.RowSize() + x * colours + b],
                    pixel[c.depth > 8 ? 2 - b : b])
              << x << "," << y << " byte " << b;
        EXPECT_EQ(opacity.pixels[y * 5 + x], alpha.pixels[y * alpha.RowSize() + x]);
      }
  }
}

// Pixels that do not compress make more than one data chunk; the file still decodes whole.
TEST(PngEncoder, APictureOfNoiseSpansSeveralDataChunks) {
  image_c image;
  image.Create(1024, 512, -24, 0);
  uint32_t state = 12345;
  for (int32_t i = 0; i < image.RowSize() * image.height; i++) {
    state = state * 1664525u + 1013904223u;
    image.pixels[i] = uint8_t(state >> 24);
  }
  std::vector<uint8_t> png;
  EncodePng(image, "noise.png", png);
  int chunks = 0;
  for (size_t at = 8; at + 8 <= png.size();) {
    const size_t length =
        size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    chunks += std::memcmp(&png[at + 4], "IDAT", 4) == 0;
    at += length + 12;
  }
  EXPECT_GE(chunks, 2);
  image_c decoded;
  DecodePng(decoded, "noise.png", png.data(), int32_t(png.size()), -24);
  ASSERT_EQ(decoded.width, 1024);
  ASSERT_EQ(decoded.height, 512);
  EXPECT_EQ(std::memcmp(decoded.pixels, image.pixels, size_t(image.RowSize()) * 512), 0);
}

TEST(PngEncoder, SamePixelsGiveTheSameBytes) {
  image_c image;
  FillPattern(image, 64, 48, -24, 0);
  std::vector<uint8_t> first, second;
  EncodePng(image, "a.png", first);
  second.assign(100, 7); // what was in the buffer is replaced
  EncodePng(image, "b.png", second);
  EXPECT_EQ(first, second);
  image.pixels[1000] ^= 1;
  EncodePng(image, "c.png", second);
  EXPECT_NE(first, second);
}

TEST(PngEncoder, RefusesWhatItCannotWrite) {
  image_c image;
  FillPattern(image, 4, 4, 16, 0);
  std::vector<uint8_t> png;
  EXPECT_EQ(FatalErrorOf([&] { EncodePng(image, "frame.png", png); }),
            "IMAGE|frame.png|Unsupported color depth!");
  image_c alpha;
  FillPattern(alpha, 4, 4, 8, 0);
  FillPattern(image, 4, 3, -24, 0);
  EXPECT_EQ(FatalErrorOf([&] { EncodePng(image, "frame.png", png, &alpha); }),
            "IMAGE|frame.png|Inconsistent color depth!");
  FillPattern(image, 4, 4, -24, 0);
  FillPattern(alpha, 4, 4, -24, 0);
  EXPECT_EQ(FatalErrorOf([&] { EncodePng(image, "frame.png", png, &alpha); }),
            "IMAGE|frame.png|Inconsistent color depth!");
  image.Create(0, 4, -24, 0);
  std::string error = FatalErrorOf([&] { EncodePng(image, "empty.png", png); });
  EXPECT_EQ(error.rfind("IMAGE|empty.png|", 0), 0u) << error;
  EXPECT_TRUE(png.empty());
}

} // namespace
