/*
 * Fills each pixel with a grey that falls from the image centre to the rim as pow(1 - distance /
 * half the shorter side, glossiness), scaled to 255.
 */
#include "render/highlight_picture.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "image/image.h"

void DrawSpecularMap(image_c &image, float glossiness) {
  if (image.BytesPerPixel() != 3)
    FatalError("K7R", nullptr, "Unsupported color depth!");
  if (image.width <= 0 || image.height <= 0)
    return;
  // On a 64-square image k is 1/32, so a pixel 16 from the centre gets t = 0.5.
  float k = 2.0f / float(std::min(image.width, image.height));
  for (int32_t row = 0; row < image.height; row++) {
    int32_t y = row - image.height / 2;
    uint8_t *p = image.pixels + int64_t(row) * image.RowSize();
    for (int32_t column = 0; column < image.width; column++, p += 3) {
      int32_t x = column - image.width / 2;
      float t = 1.0f - std::sqrt(float(x * x + y * y)) * k;
      // With glossiness 2, t = 0.5 gives 0.25 * 255 = 63.75, stored as 63.
      double value = t > 0.0f ? std::pow(double(t), double(glossiness)) * 255.0 : 0.0;
      // A glossiness that is not a number gives black rather than an undefined byte.
      uint8_t byte = value > 0.0 ? (value >= 255.0 ? 255 : uint8_t(value)) : 0;
      p[0] = p[1] = p[2] = byte;
    }
  }
}
