#pragma once

#include <cstdint>

class image_c;

// The two file decoders behind image_c::Decode. The name is the file's full name, the item of
// every error they raise; the data is the whole file. Both replace the image's contents, and
// leave the image empty when they fail.
void DecodePng(image_c &image, const char *name, const uint8_t *data, int32_t size,
               int32_t requested_depth);
void DecodeJpeg(image_c &image, const char *name, const uint8_t *data, int32_t size,
                int32_t requested_depth);

// True when the first min(size, 8) bytes are the start of the PNG signature, so that a file too
// short to hold the whole signature still goes to the PNG decoder and fails there.
bool StartsLikePng(const uint8_t *data, int32_t size);
