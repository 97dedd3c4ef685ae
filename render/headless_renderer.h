#pragma once

#include <cstdint>

#include "render/zbuf_renderer.h"

// A renderer for places without a display: tests of the scene model and of the loaders, and the
// player's --dump switch. Its texture makers decode and check every image exactly as the OpenGL
// renderer's do (same errors, same recorded size, bits and alpha) but make no OpenGL texture;
// there is no maximum texture size, so images keep their own size. It takes visible items into
// its tables like any renderer and draws nothing: Flush empties the tables, EndFrame flushes.
// The screen is 640 x 480 until SetSize says otherwise.
class headless_renderer_c : public zbuf_renderer_c {
public:
  // What a texture maker of this renderer makes: the numbers of a texture, without texels.
  class headless_texture_c : public texture_c {
  public:
    headless_texture_c(int32_t texture_width, int32_t texture_height, int32_t texture_bits,
                       bool alpha, bool mipmapped)
        : width(texture_width), height(texture_height), bits(texture_bits), has_alpha(alpha),
          is_mipmapped(mipmapped) {}
    // Nothing to bind.
    void Bind() const override {}
    bool HasAlpha() const override { return has_alpha; }
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    int32_t GetBits() const override { return bits; }
    // What the OpenGL texture would take.
    int32_t GetMemorySize() const override;
    bool IsMipmapped() const { return is_mipmapped; }

  private:
    int32_t width, height, bits;
    bool has_alpha, is_mipmapped;
  };

  headless_renderer_c();

  texture_c *CreateTexture(const ifsfile_c &file, const char *alpha_name, bool alpha_inverted,
                           bool mipmapping, bool filtering, bool high_quality) override;
  // Square records of the configured size, which must be a power of two.
  texture_c *CreateSpecularMapTexture(float glossiness) override;
  texture_c *CreateFlareTexture(const flare_params_c &params) override;

  void SetRenderViewport(int32_t, int32_t, int32_t, int32_t) override {}
  void Blank(const vec3_c &) override {}
  void ClearDepth() override {}
  void ClearScreen(const vec3_c &) override {}
  void EndFrame() override { Flush(); }
  void BeginScene(float, float) override {}
  void BeginObject(mesh_c *) override {}
  void DrawTriangles(mesh_c::triangle_c *const *, int32_t, const material_c &) override {}
  void BeginSprites() override {}
  void DrawSprite(sprite_c *) override {}

private:
  // The record of a texture of the given size; "Out of memory!" with the name when it cannot be
  // allocated.
  texture_c *MakeTexture(const char *name, int32_t texture_width, int32_t texture_height,
                         int32_t bits, bool alpha, bool mipmapped);
  texture_c *MakePictureTexture(const char *name, int32_t size);
};
