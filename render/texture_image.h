#pragma once

#include <cstdint>

class ifsfile_c;
class image_c;

// What every renderer's texture makers share, whether or not they make OpenGL textures: the
// image a texture is made from, the checks it must pass, and the numbers its record keeps.
// Errors carry module "K7R_GL" and the texture's name as item, as the decoders' carry "IMAGE".

// Decodes the image file as R, G, B (depth -24) or, with an alpha file, as R, G, B, A (depth
// -32) whose fourth byte is the alpha file's value, or its complement when inverted (a
// transparency map rather than an opacity map). Alpha files of another size are "Inconsistent
// alpha texture size!" (the alpha name as item). Images larger than max_size are shrunk to it,
// each side on its own; a max_size of 0 or less leaves every size alone.
void LoadTextureImage(const ifsfile_c &file, const char *alpha_name, bool alpha_inverted,
                      int32_t max_size, image_c &image);

// "Incorrect texture size!" unless both sides are non-zero powers of two.
void CheckTextureSize(const char *name, int32_t width, int32_t height);
// The size check, then "Unsupported color depth!" for images other than depth -24 or -32.
void CheckTextureImage(const char *name, const image_c &image);

// The texel size a texture records for a request of 0, 16 or 24 bits: 24 on an RGBA image
// counts as 32.
int32_t RecordedTextureBits(int32_t requested_bits, bool rgba);
// Bytes taken by the texels: with mipmaps, every level down to where a side reaches 0.
int32_t TextureMemorySize(int32_t width, int32_t height, int32_t bits, bool mipmapped);
