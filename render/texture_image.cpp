/*
 * Loads and checks the images textures are made from, and works out the numbers a texture record
 * keeps. LoadTextureImage decodes the colour file, and an alpha file when named, shrinks both to
 * the limit and writes the alpha into every fourth byte. The checks end in fatal errors under
 * module K7R_GL; the two number functions are plain arithmetic.
 */
#include "render/texture_image.h"

#include <algorithm>

#include "base/error.h"
#include "files/fshell.h"
#include "image/image.h"

namespace {

const char *module = "K7R_GL";

void FitToSize(image_c &image, int32_t max_size) {
  // Each side is clamped on its own: with a limit of 256 a 512x128 image becomes 256x128.
  if (max_size <= 0 || (image.width <= max_size && image.height <= max_size))
    return;
  image.Resize(std::min(image.width, max_size), std::min(image.height, max_size), image_c::keep_pad,
               image_c::texture_filter);
}

} // namespace

void LoadTextureImage(const ifsfile_c &file, const char *alpha_name, bool alpha_inverted,
                      int32_t max_size, image_c &image) {
  if (!alpha_name) {
    image.DecodeAs(file, -24);
    FitToSize(image, max_size);
    return;
  }
  image.DecodeAs(file, -32);
  image_c alpha;
  alpha.DecodeFileAs(alpha_name, 8);
  // Sizes are compared before shrinking, so both images shrink to the same size and the row copy
  // below stays inside the alpha rows.
  if (alpha.width != image.width || alpha.height != image.height)
    FatalError(module, alpha_name, "Inconsistent alpha texture size!");
  FitToSize(image, max_size);
  FitToSize(alpha, max_size);
  uint8_t complement = alpha_inverted ? 0xFF : 0x00;
  for (int32_t y = 0; y < image.height; y++) {
    // Offset 3 is the alpha byte of the first RGBA pixel; target then steps four bytes per pixel
    // while the 8-bit alpha source steps one.
    uint8_t *target = image.pixels + int64_t(y) * image.RowSize() + 3;
    const uint8_t *source = alpha.pixels + int64_t(y) * alpha.RowSize();
    // XOR with 0xFF gives 255 minus the value, e.g. 0x40 becomes 0xBF; XOR with 0 copies it.
    for (int32_t x = 0; x < image.width; x++, target += 4)
      *target = source[x] ^ complement;
  }
}

void CheckTextureSize(const char *name, int32_t width, int32_t height) {
  if (!image_c::IsTextureSize(width, height))
    FatalError(module, name, "Incorrect texture size!");
}

void CheckTextureImage(const char *name, const image_c &image) {
  CheckTextureSize(name, image.width, image.height);
  if (image.depth != -24 && image.depth != -32)
    FatalError(module, name, "Unsupported color depth!");
}

int32_t RecordedTextureBits(int32_t requested_bits, bool rgba) {
  return requested_bits == 24 && rgba ? 32 : requested_bits;
}

int32_t TextureMemorySize(int32_t width, int32_t height, int32_t bits, bool mipmapped) {
  int32_t bytes = bits / 8;
  if (!mipmapped)
    return width * height * bytes;
  int32_t texels = 0;
  // The loop stops as soon as either side reaches 0: an 8x8 texture sums 64 + 16 + 4 + 1 = 85
  // texels, 340 bytes at 32 bits. Bits of 0 count as 0 bytes.
  for (int32_t w = width, h = height; w != 0 && h != 0; w /= 2, h /= 2)
    texels += w * h;
  return texels * bytes;
}
