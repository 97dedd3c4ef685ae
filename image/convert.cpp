// Depth conversions, the pad-aware copy and fills.

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "image/image.h"

namespace {

// Convert creates a target image with the new depth and the same width, height and pad, and fills
// it row by row. One of four per-row helpers does the work, chosen by the depth pair that
// ConversionExists has allowed. The target is then swapped in. colour_layout_c gives the helpers
// each channel's byte offset, so one loop serves both channel orders. Copy and Fill step by
// RowSize and write only width pixels per row, so pad bytes are never touched.
const char *module = "IMAGE";

// Where red, green and blue sit in a 24- or 32-bit pixel: blue first for positive depths, red
// first for negative ones.
struct colour_layout_c {
  // Positive depths store B, G, R, so red is at offset 2. Negative depths store R, G, B, so red is
  // at offset 0.
  explicit colour_layout_c(int32_t depth)
      : size(image_c::BytesPerPixel(depth)), red(depth > 0 ? 2 : 0), blue(depth > 0 ? 0 : 2) {}
  int32_t size;
  int32_t red;
  int32_t blue;
  static const int32_t green = 1;
};

// Only these four depths have three colour bytes at the offsets colour_layout_c gives.
bool IsColour(int32_t depth) { return depth == 24 || depth == -24 || depth == 32 || depth == -32; }

void StoreWord(uint8_t *p, uint32_t word) {
  // Low byte first, the little-endian order that the 16-bit depth uses.
  p[0] = uint8_t(word);
  p[1] = uint8_t(word >> 8);
}

// Keeps the top 5, 6 and 5 bits of each channel. For example, white (255, 255, 255) packs to
// 0xFFFF.
uint32_t Pack565(uint32_t red, uint32_t green, uint32_t blue) {
  return (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3;
}

void GreyFromColour(uint8_t *target, const uint8_t *source, int32_t count,
                    const colour_layout_c &from) {
  // The weights sum to 65536, so the shift by 16 keeps 255 grey as 255. They are about 0.30, 0.59
  // and 0.11 of 65536.
  for (int32_t i = 0; i < count; i++, source += from.size)
    target[i] = uint8_t(
        (source[from.red] * 19661u + source[from.green] * 38666u + source[from.blue] * 7209u) >>
        16);
}

void Rgb565FromGrey(uint8_t *target, const uint8_t *source, int32_t count) {
  for (int32_t i = 0; i < count; i++)
    StoreWord(target + 2 * i, Pack565(source[i], source[i], source[i]));
}

void Rgb565FromColour(uint8_t *target, const uint8_t *source, int32_t count,
                      const colour_layout_c &from) {
  for (int32_t i = 0; i < count; i++, source += from.size)
    StoreWord(target + 2 * i, Pack565(source[from.red], source[from.green], source[from.blue]));
}

// Between 24 and 32 bits: the three colour bytes, in reverse when the channel orders differ; a
// fourth target byte is 0.
void ColourFromColour(uint8_t *target, const colour_layout_c &to, const uint8_t *source,
                      const colour_layout_c &from, int32_t count) {
  for (int32_t i = 0; i < count; i++, target += to.size, source += from.size) {
    target[to.red] = source[from.red];
    target[colour_layout_c::green] = source[colour_layout_c::green];
    target[to.blue] = source[from.blue];
    if (to.size == 4)
      target[3] = 0;
  }
}

// Same-magnitude pairs such as 24 to -24 have no entry, nor has any conversion to the current
// depth.
bool ConversionExists(int32_t to, int32_t from) {
  if (to == 8)
    return from == 24 || from == -24;
  if (to == 16)
    return from == 8 || IsColour(from);
  if (to == 24 || to == -24)
    return from == 32 || from == -32;
  if (to == 32 || to == -32)
    return from == 24 || from == -24;
  return false;
}

} // namespace

void image_c::Convert(int32_t new_depth, const char *item) {
  if (!ConversionExists(new_depth, depth))
    FatalError(module, item, "Unsupported color depth!");
  // The image is only replaced by the swap at the end, so a failed Create leaves it unchanged.
  image_c target;
  target.Create(width, height, new_depth, pad, item);
  const colour_layout_c from(depth), to(new_depth);
  for (int32_t y = 0; y < height; y++) {
    const uint8_t *source = pixels + int64_t(y) * RowSize();
    uint8_t *row = target.pixels + int64_t(y) * target.RowSize();
    if (new_depth == 8)
      GreyFromColour(row, source, width, from);
    else if (new_depth == 16 && depth == 8)
      Rgb565FromGrey(row, source, width);
    else if (new_depth == 16)
      Rgb565FromColour(row, source, width, from);
    else
      ColourFromColour(row, to, source, from, width);
  }
  // The old pixel block moves to target and is freed by its destructor.
  Swap(target);
}

void image_c::Copy(image_c &target, const image_c &source) {
  int32_t size = source.BytesPerPixel();
  if (target.BytesPerPixel() != size)
    FatalError(module, nullptr, "Inconsistent color depth!");
  if (size != 1 && size != 2 && size != 4)
    FatalError(module, nullptr, "Unsupported color depth!");
  // Callers pass images of one size; should they differ, only the common area is copied.
  size_t row_bytes = size_t(std::min(source.width, target.width)) * size;
  int32_t rows = std::min(source.height, target.height);
  for (int32_t y = 0; y < rows; y++)
    std::memcpy(target.pixels + int64_t(y) * target.RowSize(),
                source.pixels + int64_t(y) * source.RowSize(), row_bytes);
}

void image_c::Fill(uint32_t value) {
  uint32_t word;
  // Depth 8 repeats the low byte, so 0x12 gives 0x12121212. Depth 16 puts two copies of the 5-6-5
  // word in one 32-bit word.
  if (depth == 8)
    word = (value & 0xff) * 0x01010101u;
  else if (depth == 16)
    word = Pack565(value >> 16 & 0xff, value >> 8 & 0xff, value & 0xff) * 0x00010001u;
  else if (depth == 32)
    word = value;
  else
    FatalError(module, nullptr, "Unsupported color depth!");
  // Every row starts with the pattern repeated in whole words, then the bytes left over.
  size_t row_bytes = size_t(width) * BytesPerPixel();
  uint8_t bytes[4];
  std::memcpy(bytes, &word, 4);
  for (int32_t y = 0; y < height; y++) {
    uint8_t *row = pixels + int64_t(y) * RowSize();
    if (depth == 8) {
      std::memset(row, bytes[0], row_bytes);
      continue;
    }
    size_t i = 0;
    // Both halves of a depth 16 word are equal, so every two-byte step of the pattern is one whole
    // pixel.
    for (; i + 4 <= row_bytes; i += 4)
      std::memcpy(row + i, &word, 4);
    // Leftover bytes arise only at depth 16 with an odd width. For example, width 3 gives 6 bytes:
    // one word, then 2 bytes.
    for (; i < row_bytes; i++)
      row[i] = bytes[i & 3];
  }
}
