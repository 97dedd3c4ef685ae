// PNG encoding into memory. The rows go through the "up" filter and are compressed in one piece
// by libdeflate; the file is the signature, an IHDR chunk, the compressed rows in IDAT chunks and
// an IEND chunk. On frames of the sample demo (1024 x 768) libdeflate's fastest level encodes in
// about 60% of the time zlib's fastest level with run-length matching takes, into files 15%
// smaller; of the filters, "up" gives the smallest files at the same speed as none or "sub".

#include "image/png_encoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <libdeflate.h>

#include "base/error.h"
#include "image/image.h"

namespace {

const char *module = "IMAGE";
const int compression_level = 1;
const size_t idat_size = size_t(1) << 20; // the compressed rows are split into chunks of this
const uint8_t up_filter = 2;              // each byte less the one above it

// Appends the number as PNG stores numbers: four bytes, the most significant first.
void AppendNumber(std::vector<uint8_t> &bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(uint8_t(value >> shift));
}

// Appends a chunk: its length, type and data, and the CRC of type and data.
void AppendChunk(std::vector<uint8_t> &png, const char *type, const uint8_t *data, size_t size) {
  AppendNumber(png, uint32_t(size));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data, data + size);
  AppendNumber(png, libdeflate_crc32(0, png.data() + start, size + 4));
}

// One row of the file, unfiltered: each pixel's channels red first (or grey), then its alpha if
// there is an alpha image; the fourth byte of a 32-bit pixel is dropped.
void ComposeRow(const image_c &image, const image_c *alpha, int32_t y, uint8_t *line) {
  const uint8_t *pixel = image.pixels + int64_t(y) * image.RowSize();
  const uint8_t *opacity = alpha ? alpha->pixels + int64_t(y) * alpha->RowSize() : nullptr;
  const int32_t bytes = image.BytesPerPixel();
  const bool blue_first = image.depth > 8; // positive depths are blue first
  for (int32_t x = 0; x < image.width; x++, pixel += bytes) {
    if (bytes == 1) {
      *line++ = pixel[0];
    } else if (blue_first) {
      *line++ = pixel[2];
      *line++ = pixel[1];
      *line++ = pixel[0];
    } else {
      *line++ = pixel[0];
      *line++ = pixel[1];
      *line++ = pixel[2];
    }
    if (opacity)
      *line++ = opacity[x];
  }
}

struct compressor_deleter_c {
  void operator()(libdeflate_compressor *compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

void Encode(const image_c &image, const image_c *alpha, std::vector<uint8_t> &png) {
  const bool grey = image.depth == 8;
  const size_t channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
  const size_t row = size_t(image.width) * channels;
  const size_t height = size_t(image.height);
  // Grey, and colour red first without alpha, are filtered straight from the image's rows.
  const bool as_stored = !alpha && (grey || image.depth == -24);

  // Each row behind its filter byte; the first row's "up" neighbour is zero.
  const size_t filtered_size = height * (row + 1);
  std::unique_ptr<uint8_t[]> filtered(new uint8_t[filtered_size]);
  std::unique_ptr<uint8_t[]> lines(new uint8_t[as_stored ? 0 : 2 * row]);
  const uint8_t *above = nullptr;
  for (size_t y = 0; y < height; y++) {
    const uint8_t *line = image.pixels + int64_t(y) * image.RowSize();
    if (!as_stored) {
      uint8_t *composed = lines.get() + (y % 2) * row;
      ComposeRow(image, alpha, int32_t(y), composed);
      line = composed;
    }
    uint8_t *out = filtered.get() + y * (row + 1);
    *out++ = up_filter;
    if (above)
      for (size_t x = 0; x < row; x++)
        out[x] = uint8_t(line[x] - above[x]);
    else
      std::memcpy(out, line, row);
    above = line;
  }

  std::unique_ptr<libdeflate_compressor, compressor_deleter_c> compressor(
      libdeflate_alloc_compressor(compression_level));
  if (!compressor)
    throw std::bad_alloc();
  const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filtered_size);
  std::unique_ptr<uint8_t[]> compressed(new uint8_t[bound]);
  const size_t compressed_size = libdeflate_zlib_compress(compressor.get(), filtered.get(),
                                                          filtered_size, compressed.get(), bound);
  if (compressed_size == 0) // the bound is always enough; this only guards against a broken one
    throw std::bad_alloc();
  filtered.reset();

  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  AppendNumber(header, uint32_t(image.width));
  AppendNumber(header, uint32_t(image.height));
  const uint8_t colour_type = grey ? (alpha ? 4 : 0) : (alpha ? 6 : 2);
  // 8 bits a channel, the colour type, deflate, adaptive filtering, no interlacing.
  header.insert(header.end(), {8, colour_type, 0, 0, 0});
  png.reserve(sizeof signature + 25 + compressed_size + (compressed_size / idat_size + 1) * 12 +
              12);
  png.insert(png.end(), signature, signature + sizeof signature);
  AppendChunk(png, "IHDR", header.data(), header.size());
  for (size_t at = 0; at < compressed_size; at += idat_size)
    AppendChunk(png, "IDAT", compressed.get() + at, std::min(idat_size, compressed_size - at));
  AppendChunk(png, "IEND", nullptr, 0);
}

} // namespace

void EncodePng(const image_c &image, const char *name, std::vector<uint8_t> &png,
               const image_c *alpha) {
  png.clear();
  if (image.depth != 8 && image.depth != 24 && image.depth != -24 && image.depth != 32 &&
      image.depth != -32)
    FatalError(module, name, "Unsupported color depth!");
  if (alpha && (alpha->depth != 8 || alpha->width != image.width || alpha->height != image.height))
    FatalError(module, name, "Inconsistent color depth!");
  if (image.width <= 0 || image.height <= 0)
    FatalError(module, name, "Incorrect image size!");
  bool out_of_memory = false;
  try {
    Encode(image, alpha, png);
  } catch (const std::bad_alloc &) {
    out_of_memory = true;
  }
  if (out_of_memory) {
    png.clear();
    FatalError(module, name, "Out of memory!");
  }
}
