#pragma once

#include <cstdint>

#include <GL/gl.h>

#include "render/gl_renderer.h"

// One OpenGL texture object made from one image, with or without mipmaps and linear filtering,
// repeating in both directions.
class gl_renderer_c::gl_texture_c : public renderer_c::texture_c {
public:
  // Uploads an image of depth -24 (RGB) or -32 (RGBA), checked as every texture image is
  // (CheckTextureImage). The internal format follows the bits
  // requested (0, 16 or 24, see PackingBits) and the kind of image; a driver that rejects the
  // sized format gets the unsized one instead. Leaves the texture bound.
  gl_texture_c(const char *name, const image_c &image, bool mipmapped, bool filtered, int32_t bits);
  ~gl_texture_c() override;

  void Bind() const override;
  bool HasAlpha() const override { return (flags & HAS_ALPHA) != 0; }
  int32_t GetWidth() const override { return width; }
  int32_t GetHeight() const override { return height; }
  // The request as recorded: 24 on an RGBA image counts as 32.
  int32_t GetBits() const override { return bits; }
  int32_t GetMemorySize() const override;

  bool IsMipmapped() const { return (flags & MIPMAPPED) != 0; }
  GLuint GetTextureName() const { return texture; }
  // An OpenGL error found after the upload other than a rejected format; 0 for none. It was
  // taken from OpenGL, so the maker checks it in place of OpenGL's own record.
  GLenum GetUploadError() const { return upload_error; }

private:
  static const int32_t HAS_ALPHA = 0x01;
  static const int32_t MIPMAPPED = 0x02;

  // Sends the pixels with the internal format for the bits; answers glGetError.
  GLenum Upload(const char *name, const image_c &image, int32_t request_bits);

  GLuint texture = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;
  int32_t flags = 0;
  GLenum upload_error = GL_NO_ERROR;
};
