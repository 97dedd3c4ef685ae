// PNG encoding through libpng, into memory.
//
// As in the decoder, libpng's error callback jumps back to the setjmp in EncodePng, which cleans
// up and raises the fatal error there, so no C++ exception ever unwinds through the library.

#include "image/png_encoder.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>
#include <zlib.h>

#include "base/error.h"
#include "image/image.h"

namespace {

const char *module = "IMAGE";

// What the callbacks and the error path share; libpng holds its address.
struct png_writer_c {
  std::vector<uint8_t> *out;
  char message[256];
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep *rows = nullptr;
  png_bytep line = nullptr; // one row of colour and alpha
};

void OnError(png_structp png, png_const_charp text) {
  auto &writer = *static_cast<png_writer_c *>(png_get_error_ptr(png));
  std::strncpy(writer.message, text ? text : "", sizeof writer.message - 1);
  writer.message[sizeof writer.message - 1] = 0;
  png_longjmp(png, 1);
}

// Encoding our own pixels raises no warning worth showing.
void OnWarning(png_structp, png_const_charp) {}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
  auto &writer = *static_cast<png_writer_c *>(png_get_io_ptr(png));
  bool failed = false;
  try {
    writer.out->insert(writer.out->end(), data, data + count);
  } catch (...) {
    failed = true;
  }
  if (failed)
    png_error(png, "Out of memory!");
}

void FlushMemory(png_structp) {}

// One row of the file with alpha: each pixel's colour bytes in the image's order, then its alpha.
void ComposeRow(const image_c &image, const image_c &alpha, int32_t y, png_bytep line) {
  const uint8_t *colour = image.pixels + int64_t(y) * image.RowSize();
  const uint8_t *opacity = alpha.pixels + int64_t(y) * alpha.RowSize();
  int32_t bytes = image.BytesPerPixel();
  int32_t colours = bytes == 1 ? 1 : 3;
  for (int32_t x = 0; x < image.width; x++, colour += bytes) {
    for (int32_t c = 0; c < colours; c++)
      *line++ = colour[c];
    *line++ = opacity[x];
  }
}

// The encoding steps between the setjmp and the clean-up; any libpng error jumps out of them.
void WriteImage(png_writer_c &writer, const image_c &image, const image_c *alpha) {
  png_structp png = writer.png;
  png_infop info = writer.info;
  png_set_write_fn(png, &writer, WriteToMemory, FlushMemory);
  bool grey = image.depth == 8;
  int colour_type = grey ? (alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                         : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Captures write many frames: of the settings measured on the sample demo's frames (1024 x
  // 768), the "up" filter with zlib's fastest level and run-length matching encodes in about
  // 40% of the time of libpng's adaptive filters at that level, into files 5% smaller.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  if (image.depth > 8)
    png_set_bgr(png); // positive depths are blue first
  if (alpha) {
    writer.line = new (std::nothrow) png_byte[size_t(image.width) * (grey ? 2 : 4) + 1];
    if (!writer.line)
      png_error(png, "Out of memory!");
    for (int32_t y = 0; y < image.height; y++) {
      ComposeRow(image, *alpha, y, writer.line);
      png_write_row(png, writer.line);
    }
  } else {
    if (image.depth == 32 || image.depth == -32)
      png_set_filler(png, 0, PNG_FILLER_AFTER); // the fourth byte is dropped
    writer.rows = new (std::nothrow) png_bytep[image.height > 0 ? image.height : 1];
    if (!writer.rows)
      png_error(png, "Out of memory!");
    for (int32_t y = 0; y < image.height; y++)
      writer.rows[y] = image.pixels + int64_t(y) * image.RowSize();
    png_write_image(png, writer.rows);
  }
  png_write_end(png, nullptr);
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
  png_writer_c writer;
  writer.out = &png;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, OnError, OnWarning);
  if (writer.png)
    writer.info = png_create_info_struct(writer.png);
  if (!writer.info) {
    png_destroy_write_struct(writer.png ? &writer.png : nullptr, nullptr);
    FatalError(module, name, "Out of memory!");
  }

  if (setjmp(png_jmpbuf(writer.png)) == 0) {
    WriteImage(writer, image, alpha);
    png_destroy_write_struct(&writer.png, &writer.info);
    delete[] writer.rows;
    delete[] writer.line;
    return;
  }
  png_destroy_write_struct(&writer.png, &writer.info);
  delete[] writer.rows;
  delete[] writer.line;
  png.clear();
  FatalError(module, name, writer.message);
}
