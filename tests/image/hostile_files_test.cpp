// Files made to cost the decoders as much as they can, the size limit at its edges, and the
// colour files whose samples are not red, green and blue. The small files are the fuzz targets'
// seeds and reproducers.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

#include "base/error.h"
#include "files/fshell.h"
#include "image/image.h"
#include "tests/image/image_files.h"
#include "tests/support/bounded_run.h"
#include "tests/support/fatal_error.h"
#include "tests/support/file_bytes.h"

namespace {

// A file of the fuzz folder: "corpus/jpeg/cmyk.jpg", "reproducers/png/...".
std::string Fixture(const std::string &name) {
  return std::string(KVALE_SOURCE_DIR) + "/fuzz/" + name;
}

std::vector<uint8_t> FixtureBytes(const std::string &name) {
  std::string bytes = ReadFileBytes(Fixture(name));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

const char *big_jpeg = "reproducers/jpeg/baseline_46340x46340.jpg";

void PutBigEndian(std::vector<uint8_t> &bytes, size_t at, uint32_t value, int count) {
  for (int k = 0; k < count; k++)
    bytes[at + k] = uint8_t(value >> (8 * (count - 1 - k)));
}

// One PNG chunk: length, type, data and the CRC of type and data.
std::vector<uint8_t> Chunk(const char *type, const std::vector<uint8_t> &data) {
  std::vector<uint8_t> chunk(12 + data.size());
  PutBigEndian(chunk, 0, uint32_t(data.size()), 4);
  std::copy(type, type + 4, chunk.begin() + 4);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  PutBigEndian(chunk, 8 + data.size(), uint32_t(crc32(0, chunk.data() + 4, uInt(4 + data.size()))),
               4);
  return chunk;
}

// A black grey PNG of the given size, pixels and all.
std::vector<uint8_t> GreyPng(uint32_t width, uint32_t height) {
  std::vector<uint8_t> header(13, 0);
  PutBigEndian(header, 0, width, 4);
  PutBigEndian(header, 4, height, 4);
  header[8] = 8;
  std::vector<uint8_t> rows(size_t(width + 1) * height, 0);
  std::vector<uint8_t> packed(compressBound(uLong(rows.size())));
  uLongf packed_size = uLongf(packed.size());
  compress(packed.data(), &packed_size, rows.data(), uLong(rows.size()));
  packed.resize(packed_size);
  std::vector<uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
  for (auto chunk : {Chunk("IHDR", header), Chunk("IDAT", packed), Chunk("IEND", {})})
    png.insert(png.end(), chunk.begin(), chunk.end());
  return png;
}

// The JPEG with another size in its frame header; its data then runs out early, and libjpeg
// fills the rest of the picture.
std::vector<uint8_t> Resized(std::vector<uint8_t> jpeg, uint32_t width, uint32_t height) {
  size_t at = 2;
  while (!(jpeg.at(at + 1) == 0xc0 || jpeg.at(at + 1) == 0xc2))
    at += 2 + (jpeg.at(at + 2) << 8 | jpeg.at(at + 3));
  PutBigEndian(jpeg, at + 5, height, 2);
  PutBigEndian(jpeg, at + 7, width, 2);
  return jpeg;
}

class HostileFilesTest : public testing::Test {
protected:
  void SetUp() override {
    report_channel_c channel;
    channel.buffer = &warnings;
    warnings_installed.emplace(channel);
  }

  image_files_c files;
  std::string warnings;
  std::optional<warning_channel_scope_c> warnings_installed;
};

TEST_F(HostileFilesTest, TinyFilesClaimingGigabytesEndQuicklyWithModestMemory) {
  struct case_c {
    std::string name;
    std::vector<uint8_t> bytes;
    const char *message;
    std::string warning; // libpng's note on a chunk longer than it reads into memory
  };
  std::vector<case_c> cases = {
      // 46340 x 46340 grey in 159 bytes: libjpeg would fill in 2 GB of picture.
      {"baseline_46340x46340.jpg", FixtureBytes(big_jpeg), "Out of memory!", ""},
      // 65500 x 65500 progressive: libjpeg would buffer 8 GB of coefficients before the first
      // line.
      {"progressive_65500x65500.jpg", FixtureBytes("reproducers/jpeg/progressive_65500x65500.jpg"),
       "Out of memory!", ""},
  };
  // A header, then a chunk claiming 0x7FFFFFFE bytes of which one is there: read into memory,
  // it would cost 2 GB before the file turned out to end. Every chunk the engine does not use
  // is skipped unread.
  std::vector<uint8_t> text_chunk = FixtureBytes("reproducers/png/text_chunk_claims_2gb.png");
  for (const char *type :
       {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT", "iCCP", "eXIf", "abCd"}) {
    std::vector<uint8_t> bytes = text_chunk;
    std::copy(type, type + 4, bytes.begin() + 37);
    cases.push_back({std::string(type) + ".png", bytes, "Unexpected end of file!",
                     std::string(type) + ": chunk data is too large"});
  }

  for (const case_c &c : cases) {
    for (int32_t depth : {0, 8, -32}) {
      SCOPED_TRACE(c.name + " requested as " + std::to_string(depth));
      files.Write(c.name, c.bytes);
      // The child's warnings come back with its message: under the child's address-space
      // limit a decoder that still tried the huge allocation would fail it and end in the same
      // message, but with a warning of what it could not allocate.
      bounded_result_c result = RunBounded([&] {
        image_c image;
        warnings.clear();
        std::string message =
            FatalErrorOf([&] { image.DecodeFileAs(files.Path(c.name).c_str(), depth); });
        return message + "\n" + warnings;
      });
      ASSERT_TRUE(result.finished);
      std::string warnings;
      if (!c.warning.empty())
        warnings = "*** IMAGE Warning [" + files.Path(c.name) + "]: " + c.warning + "\n";
      EXPECT_EQ(result.text, "IMAGE|" + files.Path(c.name) + "|" + c.message + "\n" + warnings);
      EXPECT_LT(result.growth_kib, 32 * 1024);
      EXPECT_LT(result.seconds, 5.0);
    }
  }
}

TEST_F(HostileFilesTest, SizesBeyondTheLimitAreOutOfMemoryAndSizesWithinDecode) {
  struct case_c {
    uint32_t width, height;
    bool accepted;
  };
  const case_c cases[] = {
      {16384, 16, true},     {16385, 1, false},
      {1, 16385, false},     {16384, 4096, true}, // 8192 x 8192 pixels in all
      {16384, 4097, false},  {8193, 8193, false},
      {65500, 65500, false}, {65535, 1, false},   // beyond what libjpeg reads
      {2000000, 1, false},   {1, 2000000, false}, // beyond libpng's default limit (PNG only)
  };
  std::vector<uint8_t> jpeg = FixtureBytes(big_jpeg);
  for (const case_c &c : cases) {
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    for (bool png : {false, true}) {
      if (!png && (c.width > 65535 || c.height > 65535))
        continue; // a JPEG cannot say so
      // A PNG of a refused size needs no pixels to be refused; the header says enough.
      std::vector<uint8_t> bytes =
          png ? GreyPng(c.accepted ? c.width : 1, c.accepted ? c.height : 1)
              : Resized(jpeg, c.width, c.height);
      if (png && !c.accepted) {
        PutBigEndian(bytes, 16, c.width, 4);
        PutBigEndian(bytes, 20, c.height, 4);
        PutBigEndian(bytes, 29, uint32_t(crc32(0, bytes.data() + 12, 17)), 4);
      }
      std::string name = size + (png ? ".png" : ".jpg");
      SCOPED_TRACE(name);
      files.Write(name, bytes);
      image_c image;
      std::string error = FatalErrorOf([&] { files.Decode(image, name, 8); });
      if (c.accepted) {
        EXPECT_EQ(error, "no error");
        EXPECT_EQ(image.width, int32_t(c.width));
        EXPECT_EQ(image.height, int32_t(c.height));
      } else {
        EXPECT_EQ(error, "IMAGE|" + files.Path(name) + "|Out of memory!");
        EXPECT_EQ(image.pixels, nullptr);
      }
    }
  }
}

TEST_F(HostileFilesTest, LibjpegWarningsGoToTheWarningChannelOncePerFile) {
  std::string name = "short_data.jpg";
  files.Write(name, Resized(FixtureBytes(big_jpeg), 64, 64));
  image_c image;
  files.Decode(image, name, 0);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(warnings, "*** IMAGE Warning [" + files.Path(name) +
                          "]: Corrupt JPEG data: premature end of data segment\n");
}

// 4 x 2 pixels as ImageMagick decodes them: the same colours, written once as CMYK and once as
// YCCK, both with inverted samples as Adobe writes them.
TEST_F(HostileFilesTest, CmykAndYcckJpegsDecodeToTheColoursImageMagickGives) {
  const uint8_t expected[8][3] = {
      {0x00, 0x00, 0x80}, {0x1f, 0xc0, 0x40}, {0xff, 0xfe, 0xff}, {0x80, 0x80, 0x80},
      {0xf0, 0xe0, 0x00}, {0x40, 0x20, 0xa0}, {0x00, 0x00, 0x00}, {0xc0, 0x80, 0x5f},
  };
  for (const char *name : {"cmyk.jpg", "ycck.jpg"}) {
    for (int32_t request : {0, 8, -24, 32}) {
      SCOPED_TRACE(std::string(name) + " requested as " + std::to_string(request));
      ifsfile_c file(Fixture(std::string("corpus/jpeg/") + name).c_str());
      image_c image;
      if (request == 32)
        image.DecodeAs(file, request);
      else
        image.Decode(file, request); // no grey from the library: colour whatever the request
      ASSERT_EQ(image.width, 4);
      ASSERT_EQ(image.height, 2);
      ASSERT_EQ(image.depth, request == 32 ? 32 : -24);
      std::vector<uint8_t> bytes = PixelBytes(image);
      int32_t step = image.BytesPerPixel();
      for (int32_t p = 0; p < 8; p++) {
        for (int32_t c = 0; c < 3; c++) {
          int32_t at = request == 32 ? 2 - c : c; // blue first at 32
          EXPECT_NEAR(bytes[p * step + at], expected[p][c], 3) << "pixel " << p;
        }
      }
    }
  }
  EXPECT_EQ(warnings, "");
}

} // namespace
