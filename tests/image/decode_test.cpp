// Decoding checked against ImageMagick: every PNG colour type and bit depth and grey and colour
// JPEGs, written at test time, decoded at every requested depth that makes a difference, and
// compared pixel for pixel with ImageMagick's own decoding of the same file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <zlib.h>

#include "base/error.h"
#include "image/decoders.h"
#include "image/image.h"
#include "tests/image/image_files.h"
#include "tests/support/fatal_error.h"

namespace {

const int32_t width = 37; // odd, so that packed grey rows end inside a byte
const int32_t height = 23;

// The reference pixels (R, G, B, A) laid out as the engine stores the given depth. The fourth
// byte is the file's alpha where it has one, else the decoder's filler 0.
std::vector<uint8_t> Expected(const std::vector<uint8_t> &rgba, int32_t depth, bool alpha) {
  std::vector<uint8_t> bytes;
  for (size_t p = 0; p + 3 < rgba.size(); p += 4) {
    uint8_t r = rgba[p], g = rgba[p + 1], b = rgba[p + 2], a = alpha ? rgba[p + 3] : 0;
    if (depth == 8)
      bytes.push_back(r);
    else if (depth == 24 || depth == 32)
      bytes.insert(bytes.end(), {b, g, r});
    else
      bytes.insert(bytes.end(), {r, g, b});
    if (depth == 32 || depth == -32)
      bytes.push_back(a);
  }
  return bytes;
}

// One PNG chunk: length, type, data and the CRC of type and data, big-endian.
std::vector<uint8_t> Chunk(const char *type, const std::vector<uint8_t> &data) {
  std::vector<uint8_t> chunk(12 + data.size());
  auto put = [&](size_t at, uint32_t value) {
    for (int k = 0; k < 4; k++)
      chunk[at + k] = uint8_t(value >> (24 - 8 * k));
  };
  put(0, uint32_t(data.size()));
  for (int k = 0; k < 4; k++)
    chunk[4 + k] = uint8_t(type[k]);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  put(8 + data.size(), uint32_t(crc32(0, chunk.data() + 4, uInt(4 + data.size()))));
  return chunk;
}

class DecodeTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    files = std::make_unique<image_files_c>();
    // The source picture: random R, G, B, A, from a fixed seed.
    std::string header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " +
                         std::to_string(height) +
                         "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> pam(header.begin(), header.end());
    std::mt19937 random(5);
    for (int32_t i = 0; i < width * height * 4; i++)
      pam.push_back(uint8_t(random()));
    files->Write("source.pam", pam);
    // A smooth picture for JPEG, whose colours stay inside the RGB cube after decoding.
    files->Convert("-size 61x47 gradient:#c04020-#2080e0 -swirl 120 -quality 90 colour.jpg");
    files->Convert("colour.jpg -colorspace gray grey.jpg");
  }
  static void TearDownTestSuite() { files.reset(); }

  void SetUp() override {
    report_channel_c channel;
    channel.buffer = &warnings;
    warnings_installed.emplace(channel);
  }

  // Decoding must fail with this message, the file's full name as item, and no image left.
  void ExpectFailure(const std::string &name, int32_t depth, const char *message) {
    image_c image;
    EXPECT_EQ(FatalErrorOf([&] { files->DecodeAs(image, name, depth); }),
              "IMAGE|" + files->Path(name) + "|" + message);
    EXPECT_EQ(image.pixels, nullptr) << name;
  }

  static std::unique_ptr<image_files_c> files;
  std::string warnings;
  std::optional<warning_channel_scope_c> warnings_installed;
};

std::unique_ptr<image_files_c> DecodeTest::files;

struct png_case_c {
  const char *name;
  const char *options; // convert options before the output name (PNG8: forces a palette)
  int bit_depth;
  int colour_type;
  int32_t other_depths[3];     // the depths obtained for requests 0, 8 and 16
  const char *chunk = nullptr; // a chunk the file must hold for the case to mean anything
};

const png_case_c png_cases[] = {
    {"grey1",
     "-alpha off -colorspace gray -depth 1 -define png:bit-depth=1 "
     "-define png:color-type=0 ",
     1,
     0,
     {8, 8, -24}},
    {"grey2",
     "-alpha off -colorspace gray -depth 2 -define png:bit-depth=2 "
     "-define png:color-type=0 ",
     2,
     0,
     {8, 8, -24}},
    {"grey4",
     "-alpha off -colorspace gray -depth 4 -define png:bit-depth=4 "
     "-define png:color-type=0 ",
     4,
     0,
     {8, 8, -24}},
    {"grey8", "-alpha off -colorspace gray -depth 8 -define png:color-type=0 ", 8, 0, {8, 8, -24}},
    {"grey16",
     "-alpha off -colorspace gray -depth 16 -define png:bit-depth=16 "
     "-define png:color-type=0 ",
     16,
     0,
     {8, 8, -24}},
    {"palette", "-alpha off -colors 16 PNG8:", 8, 3, {-24, -24, -24}},
    {"palette4",
     "-alpha off -colors 8 -define png:bit-depth=4 -define png:color-type=3 ",
     4,
     3,
     {-24, -24, -24}},
    // Transparency in a palette does not become an alpha channel.
    {"palette_trns",
     "-channel A -threshold 50% +channel -colors 16 PNG8:",
     8,
     3,
     {-24, -24, -24},
     "tRNS"},
    {"rgb8", "-alpha off -define png:color-type=2 -depth 8 ", 8, 2, {-24, -24, -24}},
    {"rgb16",
     "-alpha off -define png:color-type=2 -depth 16 -define png:bit-depth=16 ",
     16,
     2,
     {-24, -24, -24}},
    {"grey_alpha8", "-colorspace gray -define png:color-type=4 -depth 8 ", 8, 4, {-32, 8, -32}},
    {"grey_alpha16",
     "-colorspace gray -define png:color-type=4 -depth 16 "
     "-define png:bit-depth=16 ",
     16,
     4,
     {-32, 8, -32}},
    {"rgba8", "-define png:color-type=6 -depth 8 ", 8, 6, {-32, -32, -32}},
    {"rgba16",
     "-define png:color-type=6 -depth 16 -define png:bit-depth=16 ",
     16,
     6,
     {-32, -32, -32}},
    {"rgba8_interlaced",
     "-define png:color-type=6 -depth 8 -interlace PNG ",
     8,
     6,
     {-32, -32, -32}},
};

TEST_F(DecodeTest, PngOfEveryColourTypeMatchesImageMagickAtEveryDepth) {
  for (const png_case_c &c : png_cases) {
    std::string name = std::string(c.name) + ".png";
    files->Convert(std::string("source.pam ") + c.options + name);
    std::vector<uint8_t> file = files->Read(name);
    ASSERT_GT(file.size(), 26u);
    ASSERT_EQ(file[24], c.bit_depth) << name << " was not written as intended";
    ASSERT_EQ(file[25], c.colour_type) << name << " was not written as intended";
    if (c.chunk) {
      ASSERT_NE(std::string(file.begin(), file.end()).find(c.chunk), std::string::npos)
          << name << " has no " << c.chunk << " chunk";
    }
    std::vector<uint8_t> reference = files->Reference(name);
    ASSERT_EQ(reference.size(), size_t(width * height * 4));
    bool alpha = c.colour_type & 4;

    const int32_t requests[] = {0, 8, 16, 24, -24, 32, -32};
    for (size_t i = 0; i < std::size(requests); i++) {
      int32_t request = requests[i];
      int32_t expected = i < 3 ? c.other_depths[i] : request;
      image_c image;
      files->Decode(image, name, request);
      SCOPED_TRACE(name + " requested as " + std::to_string(request));
      EXPECT_EQ(image.width, width);
      EXPECT_EQ(image.height, height);
      EXPECT_EQ(image.pad, 0);
      ASSERT_EQ(image.depth, expected);
      EXPECT_TRUE(PixelBytes(image) == Expected(reference, expected, alpha));
    }
  }
  EXPECT_EQ(warnings, "");
}

// Decoding for tools that rewrite pictures keeps what the texture decoding drops: grey stays
// grey, and an alpha channel comes out as the alpha image, matching ImageMagick's alpha. A
// transparency chunk (of a palette or of a grey picture) is ignored, as textures ignore it.
TEST_F(DecodeTest, PngWithAlphaKeepsGreyAndTheAlphaChannel) {
  std::vector<png_case_c> cases(std::begin(png_cases), std::end(png_cases));
  // A grey picture whose transparency chunk makes one grey level transparent.
  files->Convert("source.pam -alpha off -colorspace gray -depth 8 -define png:color-type=0 "
                 "grey_trns_source.png");
  std::vector<uint8_t> grey = files->Read("grey_trns_source.png");
  std::vector<uint8_t> trns = Chunk("tRNS", {0, files->Reference("grey_trns_source.png")[0]});
  size_t idat = std::string(grey.begin(), grey.end()).find("IDAT") - 4;
  grey.insert(grey.begin() + idat, trns.begin(), trns.end());
  files->Write("grey_trns.png", grey);
  cases.push_back({"grey_trns", nullptr, 8, 0, {}, "tRNS"});

  for (const png_case_c &c : cases) {
    std::string name = std::string(c.name) + ".png";
    if (c.options)
      files->Convert(std::string("source.pam ") + c.options + name);
    std::vector<uint8_t> reference = files->Reference(name);
    bool is_grey = c.colour_type == 0 || c.colour_type == 4;
    bool has_alpha = c.colour_type & 4;
    SCOPED_TRACE(name);
    image_c colour, alpha;
    std::vector<uint8_t> file = files->Read(name);
    DecodePngWithAlpha(colour, alpha, "picture.png", file.data(), int32_t(file.size()));
    ASSERT_EQ(colour.depth, is_grey ? 8 : -24);
    EXPECT_EQ(colour.width, width);
    EXPECT_EQ(colour.height, height);
    EXPECT_TRUE(PixelBytes(colour) == Expected(reference, colour.depth, false));
    if (!has_alpha) {
      EXPECT_EQ(alpha.pixels, nullptr);
      continue;
    }
    ASSERT_EQ(alpha.depth, 8);
    ASSERT_EQ(alpha.width, width);
    ASSERT_EQ(alpha.height, height);
    std::vector<uint8_t> opacity;
    for (size_t p = 3; p < reference.size(); p += 4)
      opacity.push_back(reference[p]);
    EXPECT_TRUE(PixelBytes(alpha) == opacity);
    EXPECT_NE(std::count(opacity.begin(), opacity.end(), 0), 0) << "nothing transparent";
  }

  // Its failures are the texture decoding's, and leave both images empty.
  image_c colour, alpha;
  alpha.Create(2, 2, 8, 0);
  EXPECT_EQ(FatalErrorOf([&] { DecodePngWithAlpha(colour, alpha, "cut.png", grey.data(), 60); }),
            "IMAGE|cut.png|Unexpected end of file!");
  EXPECT_EQ(colour.pixels, nullptr);
  EXPECT_EQ(alpha.pixels, nullptr);
  EXPECT_EQ(warnings, "");
}

TEST_F(DecodeTest, DecodeAsConvertsWhatTheDecoderDoesNotDeliver) {
  files->Convert("source.pam -alpha off -define png:color-type=2 -depth 8 rgb.png");
  files->Convert("source.pam -define png:color-type=6 -depth 8 rgba.png");
  files->Convert("source.pam -alpha off -colorspace gray -depth 8 -define png:color-type=0 "
                 "grey.png");
  std::vector<uint8_t> rgb = files->Reference("rgb.png");
  std::vector<uint8_t> grey = files->Reference("grey.png");

  image_c image;
  files->DecodeAs(image, "rgb.png", 8);
  ASSERT_EQ(image.depth, 8);
  std::vector<uint8_t> expected;
  for (size_t p = 0; p < rgb.size(); p += 4)
    expected.push_back(uint8_t((rgb[p] * 19661 + rgb[p + 1] * 38666 + rgb[p + 2] * 7209) >> 16));
  EXPECT_TRUE(PixelBytes(image) == expected);

  files->DecodeAs(image, "rgb.png", 16);
  ASSERT_EQ(image.depth, 16);
  std::vector<uint8_t> bytes = PixelBytes(image);
  files->DecodeAs(image, "grey.png", 16);
  ASSERT_EQ(image.depth, 16);
  std::vector<uint8_t> grey_bytes = PixelBytes(image);
  for (size_t p = 0; p < rgb.size() / 4; p++) {
    EXPECT_EQ(bytes[2 * p] | bytes[2 * p + 1] << 8,
              (rgb[4 * p] >> 3) << 11 | (rgb[4 * p + 1] >> 2) << 5 | rgb[4 * p + 2] >> 3);
    uint8_t v = grey[4 * p];
    EXPECT_EQ(grey_bytes[2 * p] | grey_bytes[2 * p + 1] << 8,
              (v >> 3) << 11 | (v >> 2) << 5 | v >> 3);
  }

  // An RGB-with-alpha PNG arrives as 32 bits, which has no conversion to grey.
  ExpectFailure("rgba.png", 8, "Unsupported color depth!");
}

TEST_F(DecodeTest, ColourJpegMatchesImageMagick) {
  std::vector<uint8_t> reference = files->Reference("colour.jpg");
  image_c image;
  // The library delivers red first only: 24 and 16 arrive as -24 from the decoder.
  for (int32_t request : {0, -24, 24, 16, 32, -32}) {
    files->Decode(image, "colour.jpg", request);
    ASSERT_EQ(image.depth, -24) << request;
    EXPECT_EQ(image.width, 61);
    EXPECT_EQ(image.height, 47);
    EXPECT_TRUE(PixelBytes(image) == Expected(reference, -24, false)) << request;
  }
  // Asked for 8, the library delivers its luminance directly: it matches the luma of the
  // colours up to their rounding.
  files->Decode(image, "colour.jpg", 8);
  ASSERT_EQ(image.depth, 8);
  std::vector<uint8_t> bytes = PixelBytes(image);
  for (size_t p = 0; p < bytes.size(); p++) {
    const uint8_t *c = &reference[4 * p];
    double luma = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    EXPECT_NEAR(bytes[p], luma, 2.0) << p;
  }

  files->DecodeAs(image, "colour.jpg", 32);
  ASSERT_EQ(image.depth, 32);
  EXPECT_TRUE(PixelBytes(image) == Expected(reference, 32, false));
  ExpectFailure("colour.jpg", 24, "Unsupported color depth!");
}

TEST_F(DecodeTest, GreyJpegMatchesImageMagick) {
  std::vector<uint8_t> reference = files->Reference("grey.jpg");
  image_c image;
  for (int32_t request : {0, 8, 16}) {
    files->Decode(image, "grey.jpg", request);
    ASSERT_EQ(image.depth, request == 16 ? -24 : 8);
    EXPECT_TRUE(PixelBytes(image) == Expected(reference, image.depth, false)) << request;
  }
  files->Decode(image, "grey.jpg", -24);
  ASSERT_EQ(image.depth, -24);
  EXPECT_TRUE(PixelBytes(image) == Expected(reference, -24, false));
  files->DecodeAs(image, "grey.jpg", -32);
  ASSERT_EQ(image.depth, -32);
  EXPECT_TRUE(PixelBytes(image) == Expected(reference, -32, false));
}

TEST_F(DecodeTest, DecodeFileAsLoadsByName) {
  files->Convert("source.pam -alpha off -colorspace gray -depth 8 -define png:color-type=0 "
                 "alpha.png");
  image_c image;
  image.DecodeFileAs(files->Path("alpha.png").c_str(), 8);
  ASSERT_EQ(image.depth, 8);
  EXPECT_TRUE(PixelBytes(image) == Expected(files->Reference("alpha.png"), 8, false));
  image.DecodeFileAs(files->Path("colour.jpg").c_str(), -32);
  EXPECT_EQ(image.depth, -32);
}

TEST_F(DecodeTest, BrokenFilesEndInTheLibrariesMessages) {
  files->Convert("source.pam -alpha off -colorspace gray -depth 8 broken_source.png");
  std::vector<uint8_t> png = files->Read("broken_source.png");
  std::vector<uint8_t> jpeg = files->Read("colour.jpg");

  files->Write("text.txt", {'h', 'e', 'l', 'l', 'o'});
  ExpectFailure("text.txt", 0, "Not a JPEG file: starts with 0x68 0x65");
  files->Write("short.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
  ExpectFailure("short.jpg", 0, "Premature end of input file");
  // Without its end marker the file asks for more data too.
  files->Write("no_end.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2));
  ExpectFailure("no_end.jpg", -24, "Premature end of input file");

  // Any start of the signature, even an empty file, is taken as a PNG.
  for (size_t size = 0; size < 8; size++) {
    std::string name = "prefix" + std::to_string(size) + ".png";
    files->Write(name, std::vector<uint8_t>(png.begin(), png.begin() + size));
    ExpectFailure(name, 0, "Unexpected end of file!");
  }
  for (size_t size : {size_t(20), size_t(40), png.size() / 2, png.size() - 1}) {
    std::string name = "cut" + std::to_string(size) + ".png";
    files->Write(name, std::vector<uint8_t>(png.begin(), png.begin() + size));
    ExpectFailure(name, 24, "Unexpected end of file!");
  }
  std::vector<uint8_t> bad_header = png;
  bad_header[29] ^= 0xff; // a byte of the header chunk's CRC
  files->Write("bad_header.png", bad_header);
  ExpectFailure("bad_header.png", 0, "IHDR: CRC error");
  EXPECT_EQ(warnings, "");
}

TEST_F(DecodeTest, SizesBeyondThirtyTwoBitsAreOutOfMemory) {
  // 65536 x 65536 grey: 2^32 bytes, which wraps around to 0 in 32 bits.
  std::vector<uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
  for (auto chunk :
       {Chunk("IHDR", {0, 1, 0, 0, 0, 1, 0, 0, 8, 0, 0, 0, 0}),
        Chunk("IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}), Chunk("IEND", {})})
    png.insert(png.end(), chunk.begin(), chunk.end());
  files->Write("huge.png", png);
  ExpectFailure("huge.png", 0, "Out of memory!");
  ExpectFailure("huge.png", 32, "Out of memory!");

  // A JPEG frame header declaring 65500 x 65500 colour pixels.
  std::vector<uint8_t> jpeg = files->Read("colour.jpg");
  size_t frame = 2;
  while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xff && jpeg[frame + 1] == 0xc0))
    frame += 2 + (jpeg[frame + 2] << 8 | jpeg[frame + 3]);
  ASSERT_LT(frame + 9, jpeg.size()) << "no baseline frame header";
  for (size_t i : {frame + 5, frame + 7}) {
    jpeg[i] = 0xff;
    jpeg[i + 1] = 0xdc;
  }
  files->Write("huge.jpg", jpeg);
  ExpectFailure("huge.jpg", 0, "Out of memory!");
}

// Recomputes the CRC of every whole chunk of a PNG file.
void MendCrcs(std::vector<uint8_t> &png) {
  for (size_t at = 8; at + 12 <= png.size();) {
    size_t length = size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (length > png.size() - at - 12)
      break;
    uint32_t crc = uint32_t(crc32(0, png.data() + at + 4, uInt(4 + length)));
    for (int k = 0; k < 4; k++)
      png[at + 8 + length + k] = uint8_t(crc >> (24 - 8 * k));
    at += 12 + length;
  }
}

// Damaged files either decode or end in a fatal error: never a crash or a read past the end,
// whether decoded for a texture or keeping their alpha.
TEST_F(DecodeTest, DamagedFilesDecodeOrFail) {
  files->Convert("source.pam -define png:color-type=6 -depth 8 damaged_source.png");
  files->Convert("source.pam -alpha off -colors 8 -define png:bit-depth=4 "
                 "-define png:color-type=3 -interlace PNG damaged_palette.png");
  std::mt19937 random(11);
  const int32_t depths[] = {0, 8, 16, 24, -24, 32, -32};
  for (const char *name : {"damaged_source.png", "damaged_palette.png", "colour.jpg"}) {
    const std::vector<uint8_t> original = files->Read(name);
    bool png = original[0] == 137;
    for (int32_t round = 0; round < 150; round++) {
      std::vector<uint8_t> bytes = original;
      // Every other PNG round damages the header chunk (size, bit depth, colour type, interlace)
      // and mends the CRCs, so that the damage reaches the decoding, not only the checksums.
      bool mend = png && round % 2;
      for (int32_t k = 0; k < 1 + round % 4; k++)
        bytes[mend && k == 0 ? 18 + random() % 11 : random() % bytes.size()] ^=
            uint8_t(1 + random() % 255);
      if (mend)
        MendCrcs(bytes);
      files->Write("damaged", bytes);
      image_c image;
      std::string error = FatalErrorOf([&] { files->Decode(image, "damaged", depths[round % 7]); });
      EXPECT_TRUE(error == "no error" || error.rfind("IMAGE|", 0) == 0) << error;
      EXPECT_EQ(image.pixels == nullptr, error != "no error") << name << " round " << round;
      if (!png)
        continue;
      image_c colour, alpha;
      error = FatalErrorOf([&] {
        DecodePngWithAlpha(colour, alpha, "damaged", bytes.data(), int32_t(bytes.size()));
      });
      EXPECT_TRUE(error == "no error" || error.rfind("IMAGE|", 0) == 0) << error;
      EXPECT_EQ(colour.pixels == nullptr, error != "no error") << name << " round " << round;
    }
  }
}

TEST_F(DecodeTest, LibpngWarningsAreShownAndDecodingGoesOn) {
  files->Convert("source.pam -alpha off -define png:color-type=2 -depth 8 warn_source.png");
  std::vector<uint8_t> png = files->Read("warn_source.png");
  // A text chunk with a wrong CRC right after the header chunk: ancillary, so only a warning.
  std::vector<uint8_t> text = Chunk("tEXt", {'a', 0, 'b'});
  text.back() ^= 0xff;
  png.insert(png.begin() + 33, text.begin(), text.end());
  files->Write("warn.png", png);
  image_c image;
  files->Decode(image, "warn.png", -24);
  EXPECT_EQ(image.depth, -24);
  EXPECT_TRUE(PixelBytes(image) == Expected(files->Reference("warn_source.png"), -24, false));
  EXPECT_EQ(warnings, "*** IMAGE Warning [" + files->Path("warn.png") + "]: tEXt: CRC error\n");
}

} // namespace
