#pragma once

#include <cstdint>
#include <vector>

class image_c;

// Encodes an image as a baseline JPEG file in memory, replacing the bytes in jpeg. Depth 8
// becomes a grey file, 24 and -24 a colour file, 32 and -32 a colour file without their fourth
// byte; the row pad is skipped. The quality is libjpeg's, 1 (smallest) to 100 (best); values
// outside are taken as the nearer end. The file holds nothing but the pixels (a plain JFIF
// header, Huffman tables computed for the image), so the same pixels at the same quality always
// give the same bytes. Errors are fatal with module "IMAGE" and the given name: "Unsupported
// color depth!" for other depths, libjpeg's message otherwise.
void EncodeJpeg(const image_c &image, const char *name, int32_t quality,
                std::vector<uint8_t> &jpeg);
