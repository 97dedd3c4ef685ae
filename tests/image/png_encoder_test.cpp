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
  image.Create(0, 4, -24, 0);
  std::string error = FatalErrorOf([&] { EncodePng(image, "empty.png", png); });
  EXPECT_EQ(error.rfind("IMAGE|empty.png|", 0), 0u) << error;
  EXPECT_TRUE(png.empty());
}

} // namespace
