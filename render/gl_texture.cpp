// Texture objects and the renderer's three texture makers.

#include "render/gl_texture.h"

#include <GL/glu.h>

#include <algorithm>
#include <memory>

#include "base/error.h"
#include "files/fshell.h"
#include "image/image.h"
#include "render/flare.h"
#include "render/gl_api.h"
#include "render/highlight_picture.h"
#include "render/texture_image.h"

namespace {

const char *module = "K7R_GL";

// The internal format for a texel size request and the kind of image.
GLint InternalFormat(int32_t bits, bool rgba) {
  if (bits == 0)
    return rgba ? GL_RGBA : GL_RGB;
  if (bits == 16)
    return rgba ? GL_RGBA4 : GL_RGB5;
  return rgba ? GL_RGBA8 : GL_RGB8;
}

} // namespace

gl_renderer_c::gl_texture_c::gl_texture_c(const char *name, const image_c &image, bool mipmapped,
                                          bool filtered, int32_t request_bits)
    : width(image.width), height(image.height) {
  CheckTextureImage(name, image);
  gl.GenTextures(1, &texture);
  Bind();
  flags = (image.depth == -32 ? HAS_ALPHA : 0) | (mipmapped ? MIPMAPPED : 0);
  try {
    GLenum error = Upload(name, image, request_bits);
    if (error == GL_INVALID_ENUM || error == GL_INVALID_VALUE) {
      // A driver without sized internal formats: let it choose.
      request_bits = 0;
      error = Upload(name, image, request_bits);
    }
    upload_error = error;
  } catch (...) {
    gl.DeleteTextures(1, &texture);
    throw;
  }
  GLint min_filter, mag_filter;
  if (filtered) {
    mag_filter = GL_LINEAR;
    min_filter = mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
  } else {
    mag_filter = GL_NEAREST;
    min_filter = mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  }
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  bits = RecordedTextureBits(request_bits, HasAlpha());
}

GLenum gl_renderer_c::gl_texture_c::Upload(const char *name, const image_c &image,
                                           int32_t request_bits) {
  bool rgba = image.depth == -32;
  GLenum format = rgba ? GL_RGBA : GL_RGB;
  GLint internal_format = InternalFormat(request_bits, rgba);
  // Rows follow each other without alignment; a pad is skipped through the row length.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (image.pad != 0)
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, image.width + image.pad);
  GLint glu_error = 0;
  if (IsMipmapped())
    glu_error = gl.Build2DMipmaps(GL_TEXTURE_2D, internal_format, width, height, format,
                                  GL_UNSIGNED_BYTE, image.pixels);
  else
    gl.TexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, GL_UNSIGNED_BYTE,
                  image.pixels);
  if (image.pad != 0)
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // GLU scales the levels in memory of its own; without it the texture would stay empty.
  if (glu_error == GLU_OUT_OF_MEMORY)
    FatalError(module, name, "Out of memory!");
  return gl.GetError();
}

gl_renderer_c::gl_texture_c::~gl_texture_c() { gl.DeleteTextures(1, &texture); }

void gl_renderer_c::gl_texture_c::Bind() const { gl.BindTexture(GL_TEXTURE_2D, texture); }

int32_t gl_renderer_c::gl_texture_c::GetMemorySize() const {
  return TextureMemorySize(width, height, bits, IsMipmapped());
}

renderer_c::texture_c *gl_renderer_c::MakeTexture(const char *name, image_c &image, bool mipmapped,
                                                  bool filtered, int32_t bits) {
  std::unique_ptr<gl_texture_c> texture;
  {
    // A record that cannot be allocated is "Out of memory!" for this texture.
    error_c context(module, name, true);
    texture.reset(new gl_texture_c(name, image, mipmapped, filtered, bits));
  }
  // Making the texture bound it behind the state cache's back: unbinding it makes the cache true
  // again, so a later draw without a map does not show the new picture.
  ApplyNoTexture();
  image.Destroy();
  CheckError(texture->GetUploadError());
  CheckError();
  return texture.release();
}

renderer_c::texture_c *gl_renderer_c::CreateTexture(const ifsfile_c &file, const char *alpha_name,
                                                    bool alpha_inverted, bool mipmapping,
                                                    bool filtering, bool high_quality) {
  int32_t bits = PackingBits(high_quality);
  bool mipmapped = mipmapping && (quality_flags & QUALITY_MIPMAPPING);
  bool filtered = filtering && (quality_flags & QUALITY_FILTERING);
  image_c image;
  LoadTextureImage(file, alpha_name, alpha_inverted, max_texture_size, image);
  return MakeTexture(file.GetPath(), image, mipmapped, filtered, bits);
}

template <class draw_t>
renderer_c::texture_c *gl_renderer_c::MakePictureTexture(const char *name, int32_t size,
                                                         draw_t draw) {
  size = std::min(size, max_texture_size);
  CheckTextureSize(name, size, size);
  image_c image;
  image.Create(size, size, -24, 0, name);
  draw(image);
  return MakeTexture(name, image, (quality_flags & QUALITY_MIPMAPPING) != 0,
                     (quality_flags & QUALITY_FILTERING) != 0, PackingBits(true));
}

renderer_c::texture_c *gl_renderer_c::CreateSpecularMapTexture(float glossiness) {
  return MakePictureTexture("SpecularMap", specular_map_size,
                            [glossiness](image_c &image) { DrawSpecularMap(image, glossiness); });
}

renderer_c::texture_c *gl_renderer_c::CreateFlareTexture(const flare_params_c &params) {
  return MakePictureTexture("Flare", flare_size, [this, &params](image_c &image) {
    DrawFlare(image, params, GetRandomStates().flare_streaks);
  });
}
