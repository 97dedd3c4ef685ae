// PNG decoding through libpng, from a file in memory.
//
// libpng reports errors through a callback that must not return; it jumps back to the setjmp
// in DecodePng, which cleans up and raises the fatal error there, so that no C++ exception ever
// unwinds through the library.

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include <png.h>

#include "base/error.h"
#include "image/decoders.h"
#include "image/image.h"

namespace {

const char *module = "IMAGE";

// Everything the callbacks and the error path share. It lives outside the setjmp frame's
// registers (libpng holds its address), so its members are valid after the jump back.
struct png_reader_c {
  const char *name;
  const uint8_t *data;
  size_t left;
  char message[256];
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep *rows = nullptr;
  png_bytep samples = nullptr; // colour and alpha together, before they are parted
};

void StoreMessage(png_reader_c &reader, const char *text) {
  std::strncpy(reader.message, text ? text : "", sizeof reader.message - 1);
  reader.message[sizeof reader.message - 1] = 0;
}

void OnError(png_structp png, png_const_charp text) {
  StoreMessage(*static_cast<png_reader_c *>(png_get_error_ptr(png)), text);
  png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp text) {
  auto &reader = *static_cast<png_reader_c *>(png_get_error_ptr(png));
  bool failed = false;
  try {
    Warning(module, reader.name, text);
  } catch (...) {
    failed = true; // the warning could not even be formatted: out of memory
  }
  if (failed)
    png_error(png, "Out of memory!");
}

void ReadFromMemory(png_structp png, png_bytep buffer, png_size_t count) {
  auto &reader = *static_cast<png_reader_c *>(png_get_io_ptr(png));
  if (count > reader.left)
    png_error(png, "Unexpected end of file!");
  std::memcpy(buffer, reader.data, count);
  reader.data += count;
  reader.left -= count;
}

// Chooses libpng's transformations for the file's colour type and the requested depth r, and
// returns whether the result keeps the positive (blue first) depth. Palette images become RGB,
// grey below 8 bits becomes 8 bits; transparency chunks are not turned into alpha.
bool ChooseTransformations(png_structp png, int colour_type, int bit_depth, int32_t r) {
  int32_t magnitude = r < 0 ? -r : r;
  switch (colour_type) {
  case PNG_COLOR_TYPE_GRAY:
    if (bit_depth < 8)
      png_set_expand_gray_1_2_4_to_8(png);
    if (magnitude == 24 || magnitude == 32) {
      png_set_gray_to_rgb(png);
      if (magnitude == 32)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
      return r > 0;
    }
    if (magnitude > 8)
      png_set_gray_to_rgb(png);
    return false;
  case PNG_COLOR_TYPE_PALETTE:
  case PNG_COLOR_TYPE_RGB:
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
      png_set_palette_to_rgb(png);
    if (r == 24 || r == 32) {
      png_set_bgr(png);
      if (r == 32)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
      return true;
    }
    if (r == -32)
      png_set_filler(png, 0, PNG_FILLER_AFTER);
    return false;
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    if (magnitude == 24 || magnitude == 32) {
      if (magnitude == 24)
        png_set_strip_alpha(png);
      png_set_gray_to_rgb(png);
      return r > 0;
    }
    if (r != 0 && magnitude <= 8)
      png_set_strip_alpha(png);
    else
      png_set_gray_to_rgb(png);
    return false;
  default: // RGB with alpha
    if (r == 24 || r == 32) {
      if (r == 24)
        png_set_strip_alpha(png);
      png_set_bgr(png);
      return true;
    }
    if (r == -24)
      png_set_strip_alpha(png);
    return false;
  }
}

// Reads the file up to its pixels. Only the pixels count: every ancillary chunk (text, colour
// profiles, palettes of suggestions, ...) and every unknown one is skipped unread, so that a
// chunk claiming gigabytes costs nothing. Transparency chunks are skipped too: expansion turns
// palette entries into plain RGB, as it does with every other colour type, instead of adding an
// alpha channel the depths do not expect. libpng's own limit on the sides (a million pixels)
// is lifted, so that every size beyond the engine's limit fails alike. Setting this up
// allocates, so it happens here, where a failure can jump back.
void ReadHeader(png_reader_c &reader) {
  png_set_read_fn(reader.png, &reader, ReadFromMemory);
  png_set_user_limits(reader.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static const png_byte trns[] = "tRNS";
  png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, trns, 1);
  png_read_info(reader.png, reader.info);
  if (!image_c::IsAcceptableSize(png_get_image_width(reader.png, reader.info),
                                 png_get_image_height(reader.png, reader.info)))
    png_error(reader.png, "Out of memory!");
}

// Allocates a pixel block the size of the image with the given bytes per pixel. A failure goes
// through libpng and the jump back, not through an exception. The row libpng writes must be
// exactly one image row.
uint8_t *NewPixels(png_reader_c &reader, int32_t bytes_per_pixel, bool checked_row = false) {
  int64_t row_size = int64_t(png_get_image_width(reader.png, reader.info)) * bytes_per_pixel;
  int64_t size = row_size * png_get_image_height(reader.png, reader.info);
  if (size > INT32_MAX ||
      (checked_row && png_get_rowbytes(reader.png, reader.info) != size_t(row_size)))
    png_error(reader.png, "Out of memory!");
  uint8_t *pixels = new (std::nothrow) uint8_t[size > 0 ? size : 1];
  if (!pixels)
    png_error(reader.png, "Out of memory!");
  return pixels;
}

// Reads every row into the pixel block, rows of row_size bytes, then the end of the file.
void ReadRows(png_reader_c &reader, uint8_t *pixels, int64_t row_size) {
  int32_t height = int32_t(png_get_image_height(reader.png, reader.info));
  reader.rows = new (std::nothrow) png_bytep[height > 0 ? height : 1];
  if (!reader.rows)
    png_error(reader.png, "Out of memory!");
  for (int32_t y = 0; y < height; y++)
    reader.rows[y] = pixels + y * row_size;
  png_read_image(reader.png, reader.rows);
  png_read_end(reader.png, nullptr);
}

// The decoding steps for a texture, between the setjmp and the clean-up; any libpng error jumps
// out of them.
void ReadImage(png_reader_c &reader, image_c &image, int32_t requested_depth) {
  png_structp png = reader.png;
  png_infop info = reader.info;
  ReadHeader(reader);
  int colour_type = png_get_color_type(png, info);
  int bit_depth = png_get_bit_depth(png, info);
  bool positive = ChooseTransformations(png, colour_type, bit_depth, requested_depth);
  if (bit_depth == 16)
    png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  int32_t channels = png_get_channels(png, info);
  int32_t bits = png_get_bit_depth(png, info);
  int32_t depth = positive ? channels * bits : channels == 1 ? bits : -(channels * bits);
  image.pixels = NewPixels(reader, image_c::BytesPerPixel(depth), true);
  image.width = int32_t(png_get_image_width(png, info));
  image.height = int32_t(png_get_image_height(png, info));
  image.depth = depth;
  image.pad = 0;
  ReadRows(reader, image.pixels, image.RowSize());
}

// The decoding steps keeping alpha, between the setjmp and the clean-up.
void ReadImageWithAlpha(png_reader_c &reader, image_c &colour, image_c &alpha) {
  png_structp png = reader.png;
  png_infop info = reader.info;
  // Transparency chunks are skipped here too, so that a rewritten picture has an alpha channel
  // only where the original had one, and decodes for the engine as the original did.
  ReadHeader(reader);
  int colour_type = png_get_color_type(png, info);
  if (colour_type == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_bit_depth(png, info) == 16)
    png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  // Now one or three colour samples of 8 bits, with or without an alpha sample after them.
  int32_t channels = png_get_channels(png, info);
  int32_t colours = channels < 3 ? 1 : 3;
  int32_t width = int32_t(png_get_image_width(png, info));
  int32_t height = int32_t(png_get_image_height(png, info));
  colour.pixels = NewPixels(reader, colours, channels == colours);
  colour.width = width;
  colour.height = height;
  colour.depth = colours == 1 ? 8 : -24;
  colour.pad = 0;
  if (channels == colours) {
    ReadRows(reader, colour.pixels, colour.RowSize());
    return;
  }
  reader.samples = NewPixels(reader, channels, true);
  alpha.pixels = NewPixels(reader, 1);
  alpha.width = width;
  alpha.height = height;
  alpha.depth = 8;
  alpha.pad = 0;
  ReadRows(reader, reader.samples, int64_t(width) * channels);
  const uint8_t *sample = reader.samples;
  uint8_t *target = colour.pixels;
  for (int64_t p = 0; p < int64_t(width) * height; p++) {
    for (int32_t c = 0; c < colours; c++)
      *target++ = *sample++;
    alpha.pixels[p] = *sample++;
  }
}

void FreeReader(png_reader_c &reader) {
  png_destroy_read_struct(&reader.png, &reader.info, nullptr);
  delete[] reader.rows;
  delete[] reader.samples;
}

// Runs the reading steps with libpng's structures around them. The images are emptied first,
// and again when a libpng error jumps back here, which then raises it as the fatal error.
template <class read_t>
void Decode(const char *name, const uint8_t *data, int32_t size, image_c &image, image_c *alpha,
            read_t read) {
  image.Destroy();
  if (alpha)
    alpha->Destroy();
  png_reader_c reader;
  reader.name = name;
  reader.data = data;
  reader.left = size > 0 ? size_t(size) : 0;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
  if (reader.png)
    reader.info = png_create_info_struct(reader.png);
  if (!reader.info) {
    png_destroy_read_struct(reader.png ? &reader.png : nullptr, nullptr, nullptr);
    FatalError(module, name, "Out of memory!");
  }

  if (setjmp(png_jmpbuf(reader.png)) == 0) {
    read(reader);
    FreeReader(reader);
    return;
  }
  FreeReader(reader);
  image.Destroy();
  if (alpha)
    alpha->Destroy();
  FatalError(module, name, reader.message);
}

} // namespace

void DecodePng(image_c &image, const char *name, const uint8_t *data, int32_t size,
               int32_t requested_depth) {
  Decode(name, data, size, image, nullptr,
         [&](png_reader_c &reader) { ReadImage(reader, image, requested_depth); });
}

void DecodePngWithAlpha(image_c &colour, image_c &alpha, const char *name, const uint8_t *data,
                        int32_t size) {
  Decode(name, data, size, colour, &alpha,
         [&](png_reader_c &reader) { ReadImageWithAlpha(reader, colour, alpha); });
}
