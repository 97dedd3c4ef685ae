#include "image/image.h"

#include <cstring>
#include <new>
#include <utility>

#include "base/error.h"
#include "files/fshell.h"
#include "image/decoders.h"

namespace {

const char *module = "IMAGE";

} // namespace

void image_c::Create(int32_t new_width, int32_t new_height, int32_t new_depth, int32_t new_pad,
                     const char *item) {
  Destroy();
  // Sizes are computed in 64 bits: a hostile file can declare a width and height whose product
  // wraps around 32 bits, and a short block would then be overrun by the decoder. The row size
  // must fit as well, even with no rows, since RowSize() works in 32 bits.
  int64_t row = (int64_t(new_width) + new_pad) * BytesPerPixel(new_depth);
  int64_t size = row * new_height;
  if (new_width < 0 || new_height < 0 || new_pad < 0 || row > INT32_MAX || size > INT32_MAX)
    FatalError(module, item, "Out of memory!");
  pixels = new (std::nothrow) uint8_t[size > 0 ? size : 1];
  if (!pixels)
    FatalError(module, item, "Out of memory!");
  width = new_width;
  height = new_height;
  depth = new_depth;
  pad = new_pad;
}

void image_c::Destroy() {
  delete[] pixels;
  pixels = nullptr;
  width = height = depth = pad = 0;
}

void image_c::Swap(image_c &other) {
  std::swap(width, other.width);
  std::swap(height, other.height);
  std::swap(depth, other.depth);
  std::swap(pad, other.pad);
  std::swap(pixels, other.pixels);
}

bool StartsLikePng(const uint8_t *data, int32_t size) {
  static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  size_t count = size < 8 ? size_t(size > 0 ? size : 0) : 8;
  return std::memcmp(data, signature, count) == 0;
}

void image_c::Decode(const ifsfile_c &file, int32_t requested_depth) {
  if (StartsLikePng(file.GetData(), file.GetSize()))
    DecodePng(*this, file.GetPath(), file.GetData(), file.GetSize(), requested_depth);
  else
    DecodeJpeg(*this, file.GetPath(), file.GetData(), file.GetSize(), requested_depth);
}

void image_c::DecodeAs(const ifsfile_c &file, int32_t requested_depth) {
  Decode(file, requested_depth);
  if (requested_depth == 0 || requested_depth == depth)
    return;
  try {
    Convert(requested_depth, file.GetPath());
  } catch (const fatal_error_c &) {
    Destroy(); // a failed decode-as leaves no image, as a failed decode does
    throw;
  }
}

void image_c::DecodeFileAs(const char *name, int32_t requested_depth) {
  ifsfile_c file(name);
  DecodeAs(file, requested_depth);
}
