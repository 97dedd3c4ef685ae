#include "image/image_preparation.h"

#include <algorithm>

#include "base/error.h"
#include "image/decoders.h"
#include "image/image.h"
#include "image/jpeg_encoder.h"
#include "image/png_encoder.h"

namespace {

const int32_t largest_side = 4096;
const int32_t jpeg_quality = 95; // barely a loss to the eye, once, for a picture that is resized

bool IsPng(const std::vector<uint8_t> &bytes) {
  return bytes.size() >= 8 && StartsLikePng(bytes.data(), 8);
}

bool IsJpeg(const std::vector<uint8_t> &bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

} // namespace

bool StartsLikePicture(const uint8_t *data, size_t size) {
  const std::vector<uint8_t> start(data, data + std::min<size_t>(size, 8));
  return IsPng(start) || IsJpeg(start);
}

int32_t NearestPowerOfTwo(int32_t side) {
  int32_t lower = 1;
  while (lower < largest_side && lower * 2 <= side)
    lower *= 2;
  if (side <= lower || lower == largest_side)
    return lower;
  int32_t upper = lower * 2;
  return side - lower < upper - side ? lower : upper;
}

image_changes_c PrepareImage(const char *name, std::vector<uint8_t> &bytes) {
  bool png = IsPng(bytes);
  if (!png && !IsJpeg(bytes))
    return {};
  if (bytes.size() > size_t(INT32_MAX)) // more than the engine's file layer can load
    FatalError("IMAGE", name, "Out of memory!");
  image_c colour, alpha;
  if (png)
    DecodePngWithAlpha(colour, alpha, name, bytes.data(), int32_t(bytes.size()));
  else
    DecodeJpeg(colour, name, bytes.data(), int32_t(bytes.size()), 0);

  image_changes_c changes;
  changes.width = changes.new_width = colour.width;
  changes.height = changes.new_height = colour.height;
  if (image_c::IsTextureSize(colour.width, colour.height))
    return changes;
  changes.resized = true;
  changes.new_width = NearestPowerOfTwo(colour.width);
  changes.new_height = NearestPowerOfTwo(colour.height);
  // The resize clears the fourth byte of 32-bit pixels, so alpha is resized as an image of its
  // own, as the renderer resizes an alpha file.
  colour.Resize(changes.new_width, changes.new_height, image_c::keep_pad, image_c::texture_filter);
  if (alpha.pixels)
    alpha.Resize(changes.new_width, changes.new_height, image_c::keep_pad, image_c::texture_filter);
  std::vector<uint8_t> prepared;
  if (png)
    EncodePng(colour, name, prepared, alpha.pixels ? &alpha : nullptr);
  else
    EncodeJpeg(colour, name, jpeg_quality, prepared);
  bytes.swap(prepared);
  return changes;
}
