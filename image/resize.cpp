// Resizing: a new pad copies the pixels, a new width or height resamples them by separable cubic
// convolution.

#include <cmath>
#include <cstring>

#include "base/error.h"
#include "image/image.h"

namespace {

const char *module = "IMAGE";

// The four source columns (or rows) that one output pixel (or row) samples, clamped to the
// image, and their cubic convolution weights.
struct taps_c {
  int32_t index[4];
  double weight[4];
};

// For the sample coordinate u: n = u truncated, t = u - n; the taps are n - 2 to n + 1, so that
// the curve is centred between the taps n - 1 and n.
void ComputeTaps(float u, double a, int32_t size, taps_c &taps) {
  int32_t n = int32_t(u);
  double t = double(u) - n;
  double t2 = t * t;
  double t3 = t2 * t;
  taps.weight[0] = a * t3 - 2 * a * t2 + a * t;
  taps.weight[1] = (a + 2) * t3 - (a + 3) * t2 + 1;
  taps.weight[2] = (2 * a + 3) * t2 - (a + 2) * t3 - a * t;
  taps.weight[3] = -a * t3 + a * t2;
  for (int32_t k = 0; k < 4; k++) {
    int32_t i = n - 2 + k;
    taps.index[k] = i < 0 ? 0 : i >= size ? size - 1 : i;
  }
}

// One output pixel of an 8-bit image: the weighted sum truncated toward zero and clamped.
void ResampleGrey(uint8_t *target, const uint8_t *const rows[4], const taps_c &vertical,
                  const taps_c &horizontal) {
  double sum = 0;
  for (int32_t r = 0; r < 4; r++)
    for (int32_t c = 0; c < 4; c++)
      sum += vertical.weight[r] * horizontal.weight[c] * rows[r][horizontal.index[c]];
  int32_t value = int32_t(sum);
  *target = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// One output pixel of a 24- or 32-bit image: each colour byte on its own, on samples scaled to
// 0..1, the result clamped there and scaled back with truncation. A fourth byte becomes 0.
void ResampleColour(uint8_t *target, int32_t size, const uint8_t *const rows[4],
                    const taps_c &vertical, const taps_c &horizontal) {
  const float scale = 1.0f / 255.0f;
  for (int32_t channel = 0; channel < 3; channel++) {
    double sum = 0;
    for (int32_t r = 0; r < 4; r++)
      for (int32_t c = 0; c < 4; c++)
        sum += vertical.weight[r] * horizontal.weight[c] *
               (rows[r][horizontal.index[c] * size + channel] * double(scale));
    sum = sum < 0.0 ? 0.0 : sum > 1.0 ? 1.0 : sum;
    target[channel] = uint8_t(sum * 255.0);
  }
  if (size == 4)
    target[3] = 0;
}

void Resample(image_c &target, const image_c &source, float filter) {
  int32_t size = source.BytesPerPixel();
  if (source.width == 0 || source.height == 0) {
    // Nothing to sample: the new pixels are black.
    std::memset(target.pixels, 0, size_t(target.RowSize()) * target.height);
    return;
  }
  float a = -std::fabs(filter);
  if (a < -1.0f)
    a = -1.0f;
  float sx = float(source.width) / float(target.width);
  float sy = float(source.height) / float(target.height);
  taps_c vertical, horizontal;
  float y = 0.5f + 0.5f * sy;
  for (int32_t j = 0; j < target.height; j++, y += sy) {
    ComputeTaps(y, a, source.height, vertical);
    const uint8_t *rows[4];
    for (int32_t r = 0; r < 4; r++)
      rows[r] = source.pixels + int64_t(vertical.index[r]) * source.RowSize();
    uint8_t *out = target.pixels + int64_t(j) * target.RowSize();
    float x = 0.5f + 0.5f * sx;
    for (int32_t i = 0; i < target.width; i++, x += sx, out += size) {
      ComputeTaps(x, a, source.width, horizontal);
      if (size == 1)
        ResampleGrey(out, rows, vertical, horizontal);
      else
        ResampleColour(out, size, rows, vertical, horizontal);
    }
  }
}

} // namespace

void image_c::Resize(int32_t new_width, int32_t new_height, int32_t new_pad, float filter) {
  if (new_pad == keep_pad)
    new_pad = pad;
  if (new_width == width && new_height == height && new_pad == pad)
    return;
  bool resample = new_width != width || new_height != height;
  if (resample && depth != 8 && !(depth == 24 || depth == -24 || depth == 32 || depth == -32))
    FatalError(module, nullptr, "Unsupported color depth!");
  image_c target;
  target.Create(new_width, new_height, depth, new_pad);
  if (resample)
    Resample(target, *this, filter);
  else
    Copy(target, *this);
  Swap(target);
}
