#pragma once

#include <cstdint>
#include <string>

#include "image/decoders.h"
#include "image/image.h"

// The frames a capture writes, read back: PNG files of RGB pixels, rows from the top.

// A captured frame, decoded.
inline void DecodeFrame(const std::string &png, image_c &image) {
  DecodePng(image, "frame.png", reinterpret_cast<const uint8_t *>(png.data()), int32_t(png.size()),
            -24);
}

// A pixel of a decoded frame: its red, green and blue bytes.
inline const uint8_t *PixelOf(const image_c &image, int x, int y) {
  return image.pixels + int64_t(y) * image.RowSize() + 3 * x;
}

// The colour of a pixel of a captured frame, as 0xRRGGBB.
inline uint32_t FramePixel(const std::string &png, int x, int y) {
  image_c image;
  DecodeFrame(png, image);
  const uint8_t *pixel = PixelOf(image, x, y);
  return (uint32_t(pixel[0]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[2];
}
