// Pictures prepared for textures: resized to powers of two with the engine's own resize and
// re-encoded in their format, checked against ImageMagick's decoding of the files written.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/image_preparation.h"
#include "tests/image/image_files.h"
#include "tests/support/fatal_error.h"
#include "tools/archive_writer.h"

namespace {

const std::string image2 = "/usr/share/assimp/models/3DS/IMAGE2.jpg"; // 800 x 608, colour

bool SameChanges(const image_changes_c &a, const image_changes_c &b) {
  return a.resized == b.resized && a.width == b.width && a.height == b.height &&
         a.new_width == b.new_width && a.new_height == b.new_height;
}

// One channel of ImageMagick's R, G, B, A pixels as an 8-bit image, or the three colours as a
// -24 one.
void FromReference(image_c &image, const std::vector<uint8_t> &rgba, int32_t width, int32_t height,
                   int32_t first, int32_t count) {
  image.Create(width, height, count == 1 ? 8 : -24, 0);
  for (int32_t p = 0; p < width * height; p++)
    for (int32_t c = 0; c < count; c++)
      image.pixels[p * count + c] = rgba[p * 4 + first + c];
}

class ImagePreparationTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    files = std::make_unique<image_files_c>();
    // Random R, G, B, A from a fixed seed, 37 x 23: prepared to 32 x 16.
    std::string header =
        "P7\nWIDTH 37\nHEIGHT 23\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> pam(header.begin(), header.end());
    std::mt19937 random(3);
    for (int32_t i = 0; i < 37 * 23 * 4; i++)
      pam.push_back(uint8_t(random()));
    files->Write("source.pam", pam);
  }
  static void TearDownTestSuite() { files.reset(); }

  static std::unique_ptr<image_files_c> files;
};

std::unique_ptr<image_files_c> ImagePreparationTest::files;

TEST(NearestPowerOfTwo, IsTheNearestUpTo4096) {
  const int32_t cases[][2] = {{INT_MIN, 1}, {0, 1},       {1, 1},        {2, 2},
                              {3, 4},       {5, 4},       {6, 8},        {7, 8},
                              {600, 512},   {608, 512},   {768, 1024},   {800, 1024},
                              {1000, 1024}, {3071, 2048}, {3072, 4096},  {4096, 4096},
                              {5000, 4096}, {8192, 4096}, {10000, 4096}, {INT_MAX, 4096}};
  for (const auto &c : cases)
    EXPECT_EQ(NearestPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST_F(ImagePreparationTest, PngIsResizedLosslesslyKeepingGreyAndAlpha) {
  // The prepared file holds exactly the engine's resize of the original's pixels: colour (or
  // grey) and alpha each resized on their own. A transparency chunk is dropped, as the engine
  // ignores it.
  struct {
    const char *name, *options;
    int colour_type; // of the prepared file
  } cases[] = {
      {"rgba8", "-define png:color-type=6 -depth 8 ", 6},
      {"rgba16", "-define png:color-type=6 -depth 16 -define png:bit-depth=16 ", 6},
      {"rgb8", "-alpha off -define png:color-type=2 -depth 8 ", 2},
      {"palette", "-alpha off -colors 16 PNG8:", 2},
      {"palette_trns", "-channel A -threshold 50% +channel -colors 16 PNG8:", 2},
      {"grey8", "-alpha off -colorspace gray -depth 8 -define png:color-type=0 ", 0},
      {"grey4",
       "-alpha off -colorspace gray -depth 4 -define png:bit-depth=4 "
       "-define png:color-type=0 ",
       0},
      {"grey_alpha8", "-colorspace gray -define png:color-type=4 -depth 8 ", 4},
  };
  for (const auto &c : cases) {
    std::string name = std::string(c.name) + ".png";
    SCOPED_TRACE(name);
    files->Convert(std::string("source.pam ") + c.options + name);
    std::vector<uint8_t> original = files->Reference(name);
    bool grey = c.colour_type == 0 || c.colour_type == 4;
    bool alpha = c.colour_type & 4;
    image_c colour, opacity;
    FromReference(colour, original, 37, 23, 0, grey ? 1 : 3);
    FromReference(opacity, original, 37, 23, 3, 1);
    colour.Resize(32, 16, image_c::keep_pad, -0.5f);
    opacity.Resize(32, 16, image_c::keep_pad, -0.5f);

    std::vector<uint8_t> bytes = files->Read(name);
    image_changes_c changes = PrepareImage(name.c_str(), bytes);
    EXPECT_TRUE(SameChanges(changes, {true, 37, 23, 32, 16}));
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[24], 8) << "bit depth";
    EXPECT_EQ(bytes[25], c.colour_type);
    files->Write("prepared.png", bytes);
    std::vector<uint8_t> prepared = files->Reference("prepared.png");
    ASSERT_EQ(prepared.size(), size_t(32 * 16 * 4));
    for (int32_t p = 0; p < 32 * 16; p++) {
      for (int32_t c = 0; c < 3; c++)
        ASSERT_EQ(prepared[p * 4 + c], colour.pixels[grey ? p : p * 3 + c]) << p;
      ASSERT_EQ(prepared[p * 4 + 3], alpha ? opacity.pixels[p] : 255) << p;
    }
    // The engine reads it as a texture.
    image_c texture;
    files->DecodeAs(texture, "prepared.png", -24);
    EXPECT_EQ(texture.width, 32);
    EXPECT_EQ(texture.height, 16);
  }
}

TEST_F(ImagePreparationTest, JpegIsResizedCloseToTheEnginesResize) {
  std::vector<uint8_t> bytes = ReadWholeFile(image2);
  image_changes_c changes = PrepareImage("3DS/IMAGE2.jpg", bytes);
  EXPECT_TRUE(SameChanges(changes, {true, 800, 608, 1024, 512}));
  ASSERT_GT(bytes.size(), 3u);
  EXPECT_EQ(bytes[0], 0xff);
  EXPECT_EQ(bytes[1], 0xd8);

  files->Write("prepared.jpg", bytes);
  image_c prepared, original;
  files->DecodeAs(prepared, "prepared.jpg", -24);
  original.DecodeFileAs(image2.c_str(), -24);
  original.Resize(1024, 512, image_c::keep_pad, -0.5f);
  ASSERT_EQ(prepared.width, 1024);
  ASSERT_EQ(prepared.height, 512);
  // Quality 95 with the colour at full resolution, on a detailed photograph: the levels differ
  // by less than two on average, and nowhere by much.
  double sum = 0;
  int32_t largest = 0;
  for (int32_t i = 0; i < 1024 * 512 * 3; i++) {
    int32_t difference = std::abs(prepared.pixels[i] - original.pixels[i]);
    sum += difference;
    largest = std::max(largest, difference);
  }
  EXPECT_LT(sum / (1024 * 512 * 3), 2.0);
  EXPECT_LE(largest, 32);
  // A grey JPEG stays grey.
  files->Convert("-size 48x40 gradient:#202020-#e0e0e0 -colorspace gray grey.jpg");
  bytes = files->Read("grey.jpg");
  EXPECT_TRUE(SameChanges(PrepareImage("grey.jpg", bytes), {true, 48, 40, 64, 32}));
  files->Write("grey_prepared.jpg", bytes);
  files->Decode(prepared, "grey_prepared.jpg", 0);
  EXPECT_EQ(prepared.depth, 8);
}

TEST_F(ImagePreparationTest, WhatNeedsNothingIsLeftAsItWas) {
  files->Convert("source.pam -crop 32x16+0+0 +repage -define png:color-type=6 square.png");
  files->Convert("source.pam -crop 32x8+0+0 +repage -alpha off square.jpg");
  struct {
    std::string name;
    std::vector<uint8_t> bytes;
    image_changes_c changes;
  } cases[] = {
      {"square.png", files->Read("square.png"), {false, 32, 16, 32, 16}},
      {"square.jpg", files->Read("square.jpg"), {false, 32, 8, 32, 8}},
      {"empty", {}, {}},
      {"notes.txt", {'h', 'e', 'l', 'l', 'o'}, {}},
      {"signature_start.png", {137, 80, 78, 71, 13, 10, 26}, {}},
      {"almost.jpg", {0xff, 0xd8, 0x00, 0x10}, {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.bytes;
    EXPECT_TRUE(SameChanges(PrepareImage(c.name.c_str(), bytes), c.changes));
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST_F(ImagePreparationTest, BrokenPicturesEndInTheDecodersErrors) {
  files->Convert("source.pam -define png:color-type=6 broken.png");
  std::vector<uint8_t> png = files->Read("broken.png");
  std::vector<uint8_t> jpeg = ReadWholeFile(image2);
  std::vector<uint8_t> not_jpeg = {0xff, 0xd8, 0xff, 0x00, 'x', 'y'};
  struct {
    std::vector<uint8_t> bytes;
    const char *error;
  } cases[] = {
      {std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),
       "IMAGE|picture|Unexpected end of file!"},
      {std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2),
       "IMAGE|picture|Premature end of input file"},
      {not_jpeg, "IMAGE|picture|Premature end of input file"},
  };
  for (const auto &c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    EXPECT_EQ(FatalErrorOf([&] { PrepareImage("picture", bytes); }), c.error);
    EXPECT_EQ(bytes, c.bytes);
  }
}

} // namespace
