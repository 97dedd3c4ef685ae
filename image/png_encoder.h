#pragma once

#include <cstdint>
#include <vector>

class image_c;

// Encodes an image as a PNG file in memory, replacing the bytes in png. Depth 8 becomes grey,
// 24 and -24 become RGB, 32 and -32 RGB without their fourth byte; the row pad is skipped. With
// an alpha image (depth 8, the same width and height) the file gets an alpha channel from it:
// grey with alpha, or RGB with alpha. The file holds nothing but the pixels (no time stamp,
// fixed compression settings), so the same pixels always give the same bytes. Errors are fatal
// with module "IMAGE" and the given name: "Unsupported color depth!" for other depths,
// "Inconsistent color depth!" for an alpha image that does not fit, "Incorrect image size!" for
// an image without pixels, "Out of memory!".
void EncodePng(const image_c &image, const char *name, std::vector<uint8_t> &png,
               const image_c *alpha = nullptr);
