#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pictures made fit for textures, which must be powers of two on both sides.

// The side to which a picture's side is resized: the nearest power of two (the larger one when
// two are as near), at most 4096; 1 for a side below 1.
int32_t NearestPowerOfTwo(int32_t side);

// What preparing one file did: its size as a picture and as prepared (all 0 when the file is no
// picture), and whether it was resized.
struct image_changes_c {
  bool resized = false;
  int32_t width = 0, height = 0;
  int32_t new_width = 0, new_height = 0;
};

// Whether the bytes start as a PNG file (the whole signature) or a JPEG file (a start of image
// marker FF D8 FF) does.
bool StartsLikePicture(const uint8_t *data, size_t size);

// A PNG or JPEG file in memory, told by its signature (the whole PNG signature, or a JPEG start
// of image marker FF D8 FF) and not by its name, is decoded whole; if its width or height is
// not a power of two it is resized to NearestPowerOfTwo of each side with the resize textures
// get, and re-encoded in its own format in place of the bytes: a PNG losslessly, keeping grey
// as grey and an alpha channel as an alpha channel (a transparency chunk is dropped, as the
// engine ignores it; 16-bit samples become 8-bit, as the engine reads them), a JPEG at quality 95,
// grey or colour as it was. The bytes of any other file, and of a picture that needs nothing, are
// left exactly as they were. A picture the engine's decoders refuse ends in their fatal error,
// module "IMAGE", the name as item.
image_changes_c PrepareImage(const char *name, std::vector<uint8_t> &bytes);
