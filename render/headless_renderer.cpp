/*
 * Gives the headless renderer texture makers that decode and check images as the OpenGL renderer
 * does but keep only a record of size, bits, alpha and mipmapping. CreateTexture loads the file
 * without a size limit, checks it and hands the numbers to MakeTexture; the picture makers check
 * only the configured size, since nothing is drawn. Memory sizes come from TextureMemorySize, as
 * the OpenGL textures' do.
 */
#include "render/headless_renderer.h"

#include "base/error.h"
#include "files/fshell.h"
#include "image/image.h"
#include "render/texture_image.h"

int32_t headless_renderer_c::headless_texture_c::GetMemorySize() const {
  return TextureMemorySize(width, height, bits, is_mipmapped);
}

headless_renderer_c::headless_renderer_c() { SetSize(640, 480); }

renderer_c::texture_c *headless_renderer_c::MakeTexture(const char *name, int32_t texture_width,
                                                        int32_t texture_height, int32_t bits,
                                                        bool alpha, bool mipmapped) {
  // While this context lives, a record that cannot be allocated is "Out of memory!" for this
  // texture.
  error_c context("K7R_GL", name, true);
  // A request of 24 bits on an alpha image is recorded as 32; 0 and 16 stay as asked.
  return new headless_texture_c(texture_width, texture_height, RecordedTextureBits(bits, alpha),
                                alpha, mipmapped);
}

renderer_c::texture_c *headless_renderer_c::CreateTexture(const ifsfile_c &file,
                                                          const char *alpha_name,
                                                          bool alpha_inverted, bool mipmapping,
                                                          bool /*filtering*/, bool high_quality) {
  image_c image;
  // A max_size of 0 keeps the decoded size, so a 512x512 file stays 512x512 here even where the
  // OpenGL maker would shrink it to max_texture_size.
  LoadTextureImage(file, alpha_name, alpha_inverted, 0, image);
  CheckTextureImage(file.GetPath(), image);
  // Filtering is ignored since nothing samples texels; mipmapping still needs the quality flag, as
  // in the OpenGL maker.
  return MakeTexture(file.GetPath(), image.width, image.height, PackingBits(high_quality),
                     image.depth == -32, mipmapping && (quality_flags & QUALITY_MIPMAPPING));
}

renderer_c::texture_c *headless_renderer_c::MakePictureTexture(const char *name, int32_t size) {
  CheckTextureSize(name, size, size);
  // Pictures are 24-bit images, so alpha is false; unlike the OpenGL maker the size is not clamped
  // to a maximum.
  return MakeTexture(name, size, size, PackingBits(true), false,
                     (quality_flags & QUALITY_MIPMAPPING) != 0);
}

renderer_c::texture_c *headless_renderer_c::CreateSpecularMapTexture(float) {
  return MakePictureTexture("SpecularMap", specular_map_size);
}

renderer_c::texture_c *headless_renderer_c::CreateFlareTexture(const flare_params_c &) {
  return MakePictureTexture("Flare", flare_size);
}
