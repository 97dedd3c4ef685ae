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

// Decodes a PNG keeping what the file holds rather than what a texture asks for, for tools that
// rewrite pictures: grey stays grey (depth 8), everything else becomes R, G, B (-24), and an
// alpha channel becomes the alpha image (depth 8, the same size), which is left empty when the
// file has none. Transparency chunks are ignored, as the texture decoding ignores them. 16-bit
// samples are cut to their high byte, as the
// texture decoding does. Errors as DecodePng's; on failure both images are left empty.
void DecodePngWithAlpha(image_c &colour, image_c &alpha, const char *name, const uint8_t *data,
                        int32_t size);

// True when the first min(size, 8) bytes are the start of the PNG signature, so that a file too
// short to hold the whole signature still goes to the PNG decoder and fails there.
bool StartsLikePng(const uint8_t *data, int32_t size);
