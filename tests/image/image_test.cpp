// The image record, conversions, copies, fills and resizing.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/image.h"
#include "tests/image/image_files.h"
#include "tests/support/fatal_error.h"

namespace {

// An image whose every byte, pad included, is a marker, so that writes outside the pixels show.
void CreateMarked(image_c &image, int32_t width, int32_t height, int32_t depth, int32_t pad) {
  image.Create(width, height, depth, pad);
  std::memset(image.pixels, 0xee, size_t(image.RowSize()) * height);
}

// The pad bytes of every row are still the marker.
bool PadUntouched(const image_c &image) {
  size_t row = size_t(image.width) * image.BytesPerPixel();
  for (int32_t y = 0; y < image.height; y++)
    for (size_t i = row; i < size_t(image.RowSize()); i++)
      if (image.pixels[size_t(y) * image.RowSize() + i] != 0xee)
        return false;
  return true;
}

TEST(ImageTest, BytesPerPixelFollowTheDepthMagnitude) {
  const struct {
    int32_t depth, bytes;
  } cases[] = {{1, 1},  {4, 1},   {8, 1},  {9, 2},   {16, 2},
               {24, 3}, {-24, 3}, {32, 4}, {-32, 4}, {0, 0}};
  for (auto c : cases)
    EXPECT_EQ(image_c::BytesPerPixel(c.depth), c.bytes) << c.depth;
}

TEST(ImageTest, CreateSetsTheNumbersAndRefusesSizesBeyondThirtyTwoBits) {
  image_c image;
  image.Create(5, 3, -24, 2);
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.depth, -24);
  EXPECT_EQ(image.pad, 2);
  EXPECT_EQ(image.RowSize(), 21);
  ASSERT_NE(image.pixels, nullptr);

  // 65536 x 65536 x 1 and 32768 x 32768 x 4 wrap around to 0 in 32 bits; a row too long for
  // 32 bits is refused even when there are no rows.
  const struct {
    int32_t width, height, depth, pad;
  } refused[] = {{65536, 65536, 8, 0}, {32768, 32768, 32, 0}, {40000, 20000, -24, 0},
                 {1, 1, 8, INT32_MAX}, {-1, 4, 8, 0},         {4, -1, 8, 0},
                 {4, 4, 8, -1},        {INT32_MAX, 0, 32, 0}, {1 << 30, 0, 16, 1 << 30}};
  for (auto r : refused) {
    EXPECT_EQ(FatalErrorOf([&] { image.Create(r.width, r.height, r.depth, r.pad, "big.png"); }),
              "IMAGE|big.png|Out of memory!")
        << r.width << "x" << r.height << " depth " << r.depth << " pad " << r.pad;
    EXPECT_EQ(image.pixels, nullptr);
  }
}

TEST(ImageTest, FillSetsEveryPixelButNotThePad) {
  const struct {
    int32_t depth;
    uint32_t value;
    std::vector<uint8_t> pixel;
  } cases[] = {
      {8, 0x12345678, {0x78}},
      // Red 0x12 >> 3, green 0x34 >> 2, blue 0x56 >> 3: 0x11aa.
      {16, 0x00123456, {0xaa, 0x11}},
      {16, 0x00ffffff, {0xff, 0xff}},
      {32, 0x80123456, {0x56, 0x34, 0x12, 0x80}},
  };
  for (const auto &c : cases)
    for (int32_t width : {1, 3, 6, 7, 13}) {
      image_c image;
      CreateMarked(image, width, 3, c.depth, 3);
      image.Fill(c.value);
      std::vector<uint8_t> expected;
      for (int32_t i = 0; i < width * 3; i++)
        expected.insert(expected.end(), c.pixel.begin(), c.pixel.end());
      EXPECT_TRUE(PixelBytes(image) == expected) << c.depth << " " << width;
      EXPECT_TRUE(PadUntouched(image)) << c.depth << " " << width;
    }
  for (int32_t depth : {24, -24, -32, 0, 1}) {
    image_c image;
    image.Create(2, 2, depth, 0);
    EXPECT_EQ(FatalErrorOf([&] { image.Fill(0); }), "IMAGE|(none)|Unsupported color depth!")
        << depth;
  }
}

TEST(ImageTest, ConvertFollowsTheConversionTable) {
  // One source pixel per depth: red 0xf8, green 0x84, blue 0x18, fourth byte 0x99.
  auto source_pixel = [](int32_t depth) -> std::vector<uint8_t> {
    switch (depth) {
    case 8:
      return {0x84};
    case 24:
      return {0x18, 0x84, 0xf8};
    case -24:
      return {0xf8, 0x84, 0x18};
    case 32:
      return {0x18, 0x84, 0xf8, 0x99};
    default:
      return {0xf8, 0x84, 0x18, 0x99};
    }
  };
  // (0xf8 * 19661 + 0x84 * 38666 + 0x18 * 7209) >> 16 = 154; 5-6-5 of f8 84 18 is 0xfc23 and of
  // grey 84 is 0x8430.
  const struct {
    int32_t target, source;
    std::vector<uint8_t> pixel;
  } cases[] = {
      {8, 24, {154}},
      {8, -24, {154}},
      {16, 8, {0x30, 0x84}},
      {16, 24, {0x23, 0xfc}},
      {16, -24, {0x23, 0xfc}},
      {16, 32, {0x23, 0xfc}},
      {16, -32, {0x23, 0xfc}},
      {24, 32, {0x18, 0x84, 0xf8}},
      {24, -32, {0x18, 0x84, 0xf8}},
      {-24, -32, {0xf8, 0x84, 0x18}},
      {-24, 32, {0xf8, 0x84, 0x18}},
      {32, 24, {0x18, 0x84, 0xf8, 0}},
      {32, -24, {0x18, 0x84, 0xf8, 0}},
      {-32, -24, {0xf8, 0x84, 0x18, 0}},
      {-32, 24, {0xf8, 0x84, 0x18, 0}},
  };
  for (const auto &c : cases) {
    image_c image;
    CreateMarked(image, 3, 2, c.source, 1);
    std::vector<uint8_t> pixel = source_pixel(c.source);
    for (int32_t y = 0; y < 2; y++)
      for (int32_t x = 0; x < 3; x++)
        std::memcpy(image.pixels + y * image.RowSize() + x * pixel.size(), pixel.data(),
                    pixel.size());
    image.Convert(c.target);
    EXPECT_EQ(image.depth, c.target);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pad, 1);
    std::vector<uint8_t> expected;
    for (int32_t i = 0; i < 6; i++)
      expected.insert(expected.end(), c.pixel.begin(), c.pixel.end());
    EXPECT_TRUE(PixelBytes(image) == expected) << c.target << " <- " << c.source;
  }

  // Every other pair is refused and leaves the image as it was.
  const int32_t depths[] = {0, 8, 16, 24, -24, 32, -32};
  for (int32_t target : depths)
    for (int32_t source : depths) {
      bool listed = false;
      for (const auto &c : cases)
        listed = listed || (c.target == target && c.source == source);
      if (listed)
        continue;
      image_c image;
      image.Create(2, 2, source, 0);
      uint8_t *pixels = image.pixels;
      EXPECT_EQ(FatalErrorOf([&] { image.Convert(target, "file.png"); }),
                "IMAGE|file.png|Unsupported color depth!")
          << target << " <- " << source;
      EXPECT_EQ(image.depth, source);
      EXPECT_EQ(image.pixels, pixels);
    }

  // The grey weights add up to 65536, so white stays white.
  image_c white;
  white.Create(2, 1, 24, 0);
  std::memset(white.pixels, 0xff, 6);
  white.Convert(8);
  EXPECT_EQ(white.pixels[0], 255);
  EXPECT_EQ(white.pixels[1], 255);
}

TEST(ImageTest, CopyHonoursBothPads) {
  for (int32_t depth : {8, 16, 32, -32}) {
    image_c source, target;
    source.Create(5, 4, depth, 1);
    for (int32_t i = 0; i < source.RowSize() * 4; i++)
      source.pixels[i] = uint8_t(i * 7 + 1);
    CreateMarked(target, 5, 4, depth, 3);
    image_c::Copy(target, source);
    EXPECT_TRUE(PixelBytes(target) == PixelBytes(source)) << depth;
    EXPECT_TRUE(PadUntouched(target)) << depth;
  }
  const struct {
    int32_t target, source;
    const char *message;
  } refused[] = {{8, 16, "Inconsistent color depth!"},  {32, 24, "Inconsistent color depth!"},
                 {-24, 24, "Unsupported color depth!"}, {24, 24, "Unsupported color depth!"},
                 {0, 0, "Unsupported color depth!"},    {0, 8, "Inconsistent color depth!"}};
  for (const auto &r : refused) {
    image_c source, target;
    source.Create(2, 2, r.source, 0);
    target.Create(2, 2, r.target, 0);
    EXPECT_EQ(FatalErrorOf([&] { image_c::Copy(target, source); }),
              std::string("IMAGE|(none)|") + r.message)
        << r.target << " <- " << r.source;
  }
}

TEST(ResizeTest, SameSizeKeepsThePixelBlock) {
  image_c image;
  image.Create(4, 4, -24, 1);
  uint8_t *pixels = image.pixels;
  image.Resize(4, 4, 1, -0.5f);
  EXPECT_EQ(image.pixels, pixels);
  image.Resize(4, 4, image_c::keep_pad, -0.5f);
  EXPECT_EQ(image.pixels, pixels);
  EXPECT_EQ(image.pad, 1);
}

TEST(ResizeTest, ANewPadCopiesThePixels) {
  for (int32_t depth : {8, 16, 32}) {
    image_c image;
    image.Create(5, 3, depth, 2);
    for (int32_t i = 0; i < image.RowSize() * 3; i++)
      image.pixels[i] = uint8_t(i * 13 + 5);
    std::vector<uint8_t> before = PixelBytes(image);
    image.Resize(5, 3, 0, -0.5f);
    EXPECT_EQ(image.pad, 0);
    EXPECT_EQ(image.depth, depth);
    EXPECT_TRUE(PixelBytes(image) == before) << depth;
  }
  image_c image;
  image.Create(5, 3, -24, 2);
  EXPECT_EQ(FatalErrorOf([&] { image.Resize(5, 3, 0, -0.5f); }),
            "IMAGE|(none)|Unsupported color depth!");
}

// Halving with a = -0.5 samples source x = 1.5 + 2i: t = 0.5 and the weights of the columns
// 2i - 1 to 2i + 2 (clamped to the image) are -1/16, 9/16, 9/16, -1/16; rows likewise. Each
// channel is resampled on its own, in place; a fourth byte becomes 0.
TEST(ResizeTest, HalvingUsesTheCubicWeights) {
  const int32_t size = 256;
  // Either columns vary and rows repeat or the other way round: the pass across the repeated
  // values keeps them, since its weights add to 1. Samples are multiples of 16, so the expected
  // sums are exact.
  auto sample = [](int32_t x, int32_t channel) {
    return int32_t(((x * 37 + channel * 5) % 16) * 16);
  };
  for (bool along_rows : {false, true})
    for (int32_t depth : {8, 24, -24, 32, -32}) {
      image_c image;
      image.Create(size, size, depth, 0);
      int32_t bytes = image.BytesPerPixel();
      for (int32_t y = 0; y < size; y++)
        for (int32_t x = 0; x < size; x++)
          for (int32_t k = 0; k < bytes; k++)
            image.pixels[(y * size + x) * bytes + k] = uint8_t(sample(along_rows ? y : x, k));
      image.Resize(128, 128, image_c::keep_pad, -0.5f);
      ASSERT_EQ(image.width, 128);
      ASSERT_EQ(image.height, 128);
      ASSERT_EQ(image.depth, depth);
      for (int32_t i = 0; i < 128; i++)
        for (int32_t k = 0; k < bytes; k++) {
          auto tap = [&](int32_t x) { return sample(x < 0 ? 0 : x > size - 1 ? size - 1 : x, k); };
          int32_t expected =
              (-tap(2 * i - 1) + 9 * tap(2 * i) + 9 * tap(2 * i + 1) - tap(2 * i + 2)) / 16;
          expected = k == 3 ? 0 : expected < 0 ? 0 : expected > 255 ? 255 : expected;
          for (int32_t j = 0; j < 128; j += 31) {
            int32_t x = along_rows ? j : i, y = along_rows ? i : j;
            EXPECT_EQ(image.pixels[(y * 128 + x) * bytes + k], expected)
                << depth << (along_rows ? " rows " : " columns ") << i << " " << j << " " << k;
          }
        }
    }
}

TEST(ResizeTest, TheFilterParameterIsNegativeAndAtLeastMinusOne) {
  auto resized = [](float filter) {
    image_c image;
    image.Create(9, 7, 8, 0);
    for (int32_t i = 0; i < 63; i++)
      image.pixels[i] = uint8_t(i * 71);
    image.Resize(4, 3, 0, filter);
    return PixelBytes(image);
  };
  EXPECT_TRUE(resized(0.5f) == resized(-0.5f));
  EXPECT_TRUE(resized(-3.0f) == resized(-1.0f));
  EXPECT_FALSE(resized(-1.0f) == resized(-0.5f));
}

TEST(ResizeTest, OnlyGreyAndColourResample) {
  for (int32_t depth : {16, 0, 1}) {
    image_c image;
    image.Create(4, 4, depth, 0);
    EXPECT_EQ(FatalErrorOf([&] { image.Resize(2, 2, 0, -0.5f); }),
              "IMAGE|(none)|Unsupported color depth!")
        << depth;
    EXPECT_EQ(image.width, 4);
  }
}

// The weights add up to 1. Colour samples are scaled by the float 1/255, a little above the true
// value, which keeps truncation from losing a level at any ratio; 8-bit sums are truncated as
// they are, which is exact for the power-of-two ratios of texture sizes.
TEST(ResizeTest, ConstantImagesStayConstant) {
  const struct {
    int32_t depth, width, height, new_width, new_height;
  } cases[] = {{8, 256, 256, 128, 128}, {-24, 256, 256, 128, 128}, {32, 256, 256, 128, 128},
               {8, 64, 16, 256, 4},     {24, 50, 30, 17, 61},      {-32, 7, 5, 64, 64}};
  for (const auto &c : cases)
    for (int32_t value = 0; value < 256; value++) {
      image_c image;
      image.Create(c.width, c.height, c.depth, 0);
      std::memset(image.pixels, value, size_t(image.RowSize()) * c.height);
      image.Resize(c.new_width, c.new_height, 0, -0.5f);
      std::vector<uint8_t> bytes = PixelBytes(image);
      int32_t size = image.BytesPerPixel();
      size_t wrong = 0;
      for (size_t i = 0; i < bytes.size(); i++)
        wrong += bytes[i] != (size == 4 && i % 4 == 3 ? 0 : value);
      EXPECT_EQ(wrong, 0u) << c.depth << " " << c.new_width << "x" << c.new_height << " value "
                           << value;
    }
}

} // namespace
