// The JPEG encoder, checked by decoding its files with the engine's own decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/decoders.h"
#include "image/image.h"
#include "image/jpeg_encoder.h"
#include "tests/support/fatal_error.h"

namespace {

// A smooth picture, as JPEG is made for: a different gradient in each channel, and a pad of
// noise that must not show. The fourth byte of 32-bit pixels is noise too.
void FillGradient(image_c &image, int32_t width, int32_t height, int32_t depth, int32_t pad) {
  image.Create(width, height, depth, pad);
  int32_t bytes = image.BytesPerPixel();
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < width + pad; x++)
      for (int32_t b = 0; b < bytes; b++) {
        int32_t value = x >= width || b == 3 ? (x * 77 + y * 13) & 255
                        : b == 0             ? 20 + x * 3 + y
                        : b == 1             ? 200 - y * 2
                                             : 60 + x + y * 2;
        image.pixels[y * image.RowSize() + x * bytes + b] = uint8_t(value);
      }
}

// The mean absolute difference between the image's pixels, red first, and a decoded file's.
double MeanError(const image_c &image, const image_c &decoded) {
  int32_t bytes = image.BytesPerPixel();
  int32_t colours = decoded.BytesPerPixel();
  double sum = 0;
  for (int32_t y = 0; y < image.height; y++)
    for (int32_t x = 0; x < image.width; x++)
      for (int32_t b = 0; b < colours; b++) {
        uint8_t want =
            image.pixels[y * image.RowSize() + x * bytes + (image.depth > 8 ? 2 - b : b)];
        sum += std::abs(decoded.pixels[y * decoded.RowSize() + x * colours + b] - want);
      }
  return sum / (double(image.width) * image.height * colours);
}

TEST(JpegEncoder, DecodesCloseToTheOriginal) {
  // Grey stays grey, every colour order comes back red first; at quality 95 a smooth picture
  // differs by well under a level on average, at quality 20 by more, in a smaller file.
  struct {
    int32_t depth, pad;
  } cases[] = {{8, 0}, {8, 3}, {-24, 2}, {24, 1}, {-32, 0}, {32, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " pad " + std::to_string(c.pad));
    image_c image;
    FillGradient(image, 45, 27, c.depth, c.pad);
    std::vector<uint8_t> best, small;
    EncodeJpeg(image, "picture.jpg", 95, best);
    EncodeJpeg(image, "picture.jpg", 20, small);
    EXPECT_LT(small.size(), best.size());
    image_c decoded;
    DecodeJpeg(decoded, "picture.jpg", best.data(), int32_t(best.size()), 0);
    ASSERT_EQ(decoded.width, 45);
    ASSERT_EQ(decoded.height, 27);
    ASSERT_EQ(decoded.depth, c.depth == 8 ? 8 : -24);
    double error = MeanError(image, decoded);
    EXPECT_LT(error, 1.0);
    DecodeJpeg(decoded, "picture.jpg", small.data(), int32_t(small.size()), 0);
    EXPECT_GT(MeanError(image, decoded), error);
  }
}

TEST(JpegEncoder, SamePixelsGiveTheSameBytes) {
  image_c image;
  FillGradient(image, 64, 48, -24, 0);
  std::vector<uint8_t> first, second;
  EncodeJpeg(image, "a.jpg", 95, first);
  second.assign(100, 7); // what was in the buffer is replaced
  EncodeJpeg(image, "b.jpg", 95, second);
  EXPECT_EQ(first, second);
  image.pixels[1000] ^= 0x40;
  EncodeJpeg(image, "c.jpg", 95, second);
  EXPECT_NE(first, second);
  // Qualities beyond the scale are its ends.
  EncodeJpeg(image, "d.jpg", 100, first);
  EncodeJpeg(image, "e.jpg", 1000, second);
  EXPECT_EQ(first, second);
  EncodeJpeg(image, "f.jpg", 1, first);
  EncodeJpeg(image, "g.jpg", -5, second);
  EXPECT_EQ(first, second);
}

TEST(JpegEncoder, RefusesWhatItCannotWrite) {
  image_c image;
  image.Create(4, 4, 16, 0);
  std::vector<uint8_t> jpeg;
  EXPECT_EQ(FatalErrorOf([&] { EncodeJpeg(image, "picture.jpg", 95, jpeg); }),
            "IMAGE|picture.jpg|Unsupported color depth!");
  image.Create(0, 4, -24, 0);
  jpeg.assign(10, 1);
  EXPECT_EQ(FatalErrorOf([&] { EncodeJpeg(image, "empty.jpg", 95, jpeg); }),
            "IMAGE|empty.jpg|Empty JPEG image (DNL not supported)");
  EXPECT_TRUE(jpeg.empty());
  image.Create(70000, 1, 8, 0);
  EXPECT_EQ(FatalErrorOf([&] { EncodeJpeg(image, "wide.jpg", 95, jpeg); }),
            "IMAGE|wide.jpg|Maximum supported image dimension is 65500 pixels");
}

} // namespace
