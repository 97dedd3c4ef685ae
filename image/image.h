#pragma once

#include <cstdint>

class ifsfile_c;

// A raster image in memory: height rows, top row first, each row (width + pad) pixels of
// BytesPerPixel() bytes. The depth is the number of bits per pixel; its sign gives the channel
// order:
//
//   8    one channel (grey, or alpha when used as an alpha file)
//   16   one little-endian word, RGB 5-6-5 (red in bits 11 to 15, blue in bits 0 to 4)
//   24   B, G, R          -24  R, G, B (the order in which both decoders deliver colour)
//   32   B, G, R, A       -32  R, G, B, A
//
// The fourth byte of a 32-bit pixel is alpha where someone put alpha there; the decoders'
// filler, the conversions and the resampler write 0 into it. Every failure is a fatal error with
// module "IMAGE".
class image_c {
public:
  // Passed as the new pad to Resize to keep the current one.
  static const int32_t keep_pad = INT32_MIN;
  // The filter parameter with which pictures are resized for textures: -0.5, Keys' choice, with
  // which the cubic reproduces a straight ramp exactly.
  static constexpr float texture_filter = -0.5f;

  // The largest image a file may hold: no side above 16384 pixels (the largest texture most
  // OpenGL drivers offer) and no more than 8192 x 8192 pixels in all. The decoders check the
  // size the file declares right after its header, before either library allocates anything
  // for the pixels, and refuse a larger one with "Out of memory!", as a failed allocation of
  // that size would be; so a file of a few bytes cannot make the engine allocate gigabytes.
  static const int32_t max_side = 16384;
  static const int64_t max_pixels = int64_t(8192) * 8192;
  static bool IsAcceptableSize(uint32_t width, uint32_t height) {
    return width <= uint32_t(max_side) && height <= uint32_t(max_side) &&
           int64_t(width) * height <= max_pixels;
  }
  // Whether a texture can have this size: both sides non-zero powers of two.
  static bool IsTextureSize(int32_t width, int32_t height) {
    return width > 0 && (width & (width - 1)) == 0 && height > 0 && (height & (height - 1)) == 0;
  }

  image_c() = default;
  image_c(const image_c &) = delete;
  image_c &operator=(const image_c &) = delete;
  ~image_c() { Destroy(); }

  // Sets the four numbers and allocates the pixel block (contents undefined), freeing any
  // previous one. A block whose size does not fit a signed 32-bit count, or that cannot be
  // allocated, is "Out of memory!" with the given item; the image is then left empty.
  void Create(int32_t width, int32_t height, int32_t depth, int32_t pad,
              const char *item = nullptr);
  // Frees the pixel block and clears the numbers.
  void Destroy();

  // ((|depth| - 1) >> 3) + 1: depths 1 to 8 take one byte, 16 two, 24 three, 32 four; depth 0
  // takes none.
  static int32_t BytesPerPixel(int32_t depth) {
    uint32_t magnitude = depth < 0 ? 0u - uint32_t(depth) : uint32_t(depth);
    return magnitude ? int32_t(((magnitude - 1) >> 3) + 1) : 0;
  }
  int32_t BytesPerPixel() const { return BytesPerPixel(depth); }
  // Bytes from one row to the next, pad included.
  int32_t RowSize() const { return (width + pad) * BytesPerPixel(); }

  // Creates the image from a PNG or JPEG file in memory. The depth follows the request as far
  // as the decoder delivers it directly and can differ from it. Errors carry the file's name; on
  // failure the image is left empty.
  void Decode(const ifsfile_c &file, int32_t requested_depth);
  // Decode, then convert to the requested depth if it is non-zero and differs from the result.
  // On any failure the image is left empty.
  void DecodeAs(const ifsfile_c &file, int32_t requested_depth);
  // Loads the named file through the file layer and decodes it as above.
  void DecodeFileAs(const char *name, int32_t requested_depth);

  // Converts the pixels to another depth, keeping width, height and pad. Pairs without a
  // conversion are "Unsupported color depth!" (with the given item).
  void Convert(int32_t new_depth, const char *item = nullptr);
  // Changes the size. Only a new pad copies the pixels; a new width or height resamples them by
  // separable cubic convolution with the filter parameter a (taken as -|a|, at least -1).
  void Resize(int32_t new_width, int32_t new_height, int32_t new_pad, float filter);
  // Sets every pixel, not the pad: depth 8 takes the low byte, depth 16 packs the colour
  // 0x00RRGGBB to 5-6-5, depth 32 stores the value as it is.
  void Fill(uint32_t value);
  // Copies the pixels of an image of the same width and height and bytes per pixel, honouring
  // both pads; different bytes per pixel are "Inconsistent color depth!". One, two and four
  // bytes per pixel are supported.
  static void Copy(image_c &target, const image_c &source);

  // Gives the pixel block and numbers of the other image to this one and the other way round.
  void Swap(image_c &other);

  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  int32_t pad = 0;
  uint8_t *pixels = nullptr;
};
