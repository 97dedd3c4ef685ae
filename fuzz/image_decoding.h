#pragma once

// Decoding an image file the ways the engine does: at every depth it asks for, converted to that
// depth and shrunk to fit a texture; then as a texture maker loads a picture with an alpha
// file, here the same file.

#include <algorithm>

#include "files/fshell.h"
#include "fuzz/fuzz_support.h"
#include "image/decoders.h"
#include "image/image.h"
#include "render/texture_image.h"

using decoder_t = void (*)(image_c &, const char *, const uint8_t *, int32_t, int32_t);

inline void DecodeEveryWay(decoder_t decode, const uint8_t *data, size_t size) {
  const int32_t max_texture_size = 64;
  fuzz_files_c files(data, size);
  for (int32_t depth : {0, 8, 16, 24, -24, 32, -32}) {
    ExpectingFatalErrors([&] {
      image_c image;
      decode(image, fuzz_files_c::input_name, data, int32_t(size), depth);
      if (depth != 0 && depth != image.depth)
        image.Convert(depth, fuzz_files_c::input_name);
      if (image.width > max_texture_size || image.height > max_texture_size)
        image.Resize(std::min(image.width, max_texture_size),
                     std::min(image.height, max_texture_size), image_c::keep_pad, -0.5f);
    });
  }
  ExpectingFatalErrors([&] {
    ifsfile_c file(fuzz_files_c::input_name);
    image_c image;
    LoadTextureImage(file, fuzz_files_c::input_name, false, max_texture_size, image);
  });
}
