#pragma once

#include <cstdint>

#include "render/gl_setup.h"
#include "render/zbuf_renderer.h"

class light_c;
class window_c;

// The OpenGL implementation of the drawing operations. State changes go through the gl_setup_c
// cache; clearing and buffer swaps are the only other OpenGL work here.
class gl_renderer_c : public zbuf_renderer_c, public gl_setup_c {
public:
  class gl_texture_c;

  // Textures are bound outside the state cache when they are made; the cache forgets its bound
  // texture afterwards. Each maker ends with CheckError.
  texture_c *CreateTexture(const ifsfile_c &file, const char *alpha_name, bool alpha_inverted,
                           bool mipmapping, bool filtering, bool high_quality) override;
  texture_c *CreateSpecularMapTexture(float glossiness) override;
  texture_c *CreateFlareTexture(const flare_params_c &params) override;
  void SetRenderViewport(int32_t x, int32_t y, int32_t new_width, int32_t new_height) override;
  void Blank(const vec3_c &color) override;
  // Both clear the depth buffer with blending off, so depth writes are on.
  void ClearDepth() override;
  void ClearScreen(const vec3_c &color) override;
  void EndFrame() override;
  // The OpenGL information, a blank line, then the cache statistics.
  void DumpInfo(std::ostream &out) override;
  void BeginScene(float near_plane, float far_plane) override;
  void BeginBoxes() override;
  void DrawRectBox(const vec3_c *corners, const mat34_c &transform, const vec3_c &color) override;
  void DrawBox(const vec3_c *corners, const mat34_c &transform, const vec3_c &color) override;
  // Mesh and sprite drawing: every state change through the state cache, geometry in immediate
  // mode. A triangle batch is drawn in passes (base; highlight or one specular map pass per
  // light; reflection), each with a vertex routine chosen once for the pass.
  void BeginObject(mesh_c *mesh) override;
  void DrawLines(const mesh_c::line_c *lines, int32_t count, const material_c &material) override;
  void DrawTriangles(mesh_c::triangle_c *const *triangles, int32_t count,
                     const material_c &material) override;
  void BeginSprites() override;
  void DrawSprite(sprite_c *sprite) override;
  // Screen processes: a quad over the viewport multiplied or blended onto it, a dots process's
  // points through its camera, a grid's textured cells on the screen.
  void MultiplyScreen(const vec3_c &color) override;
  void BlendScreen(const vec3_c &color, float alpha) override;
  void DrawPoints(const dots_c &dots, const mat34_c &view_projection) override;
  void DrawGrid(const grid_c &grid) override;

protected:
  gl_renderer_c() = default;
  // Textures made at 24 colour bits or more default to the best-quality packing.
  void SetDefaultPacking();

private:
  // The state shared by the two whole-screen operations, up to the blending.
  void BeginScreenQuad();
  // The quad over the whole viewport in the colour.
  void DrawScreenQuad(const vec3_c &color, float alpha);
  // Sends a batch of triangles between glBegin and glEnd; the alpha is the batch alpha.
  using triangle_routine_t = void (*)(mesh_c::triangle_c *const *triangles, int32_t count,
                                      float alpha);

  // Sets the state of a triangle batch's next pass and returns its routine, or null when the
  // pass draws nothing; pass is the pass state (see gl_drawing.cpp), 0 once the batch is done.
  triangle_routine_t NextPass(int32_t &pass, const material_c &material);
  triangle_routine_t BasePass(int32_t &pass, const material_c &material);
  triangle_routine_t SpecularMapPass(int32_t &pass, const material_c &material);
  // One light's highlight through the specular map, or null when the light adds nothing.
  triangle_routine_t LightPass(const light_c &light, const material_c &material);
  triangle_routine_t ReflectionPass(const material_c &material);

  // Makes the texture from the image (freed afterwards) and checks for OpenGL errors.
  texture_c *MakeTexture(const char *name, image_c &image, bool mipmapped, bool filtered,
                         int32_t bits);
  // Makes a square RGB texture of the configured size (at most the maximum texture size) from a
  // picture the draw function paints into it.
  template <class draw_t>
  texture_c *MakePictureTexture(const char *name, int32_t size, draw_t draw);

  // Drawing state, kept from one BeginObject to the next.
  mesh_c *current_mesh = nullptr;  // not owned
  bool object_lit = false;         // the mesh carries computed lit colours
  float batch_alpha = 1.0f;        // (1 - dissolve) x (1 - transparency) of the batch
  light_c *light_cursor = nullptr; // the next light of a specular map pass; null between batches
};

// Switches the display to the requested mode and draws full screen; the desktop mode comes back
// when the renderer goes (also when a fatal error ends the program).
class fullscreen_gl_renderer_c : public gl_renderer_c {
public:
  // With colour bits 0, tries 32, 24 and then 16 bits. Fatal "OpenGL doesn't support this mode!"
  // when no try gets a mode, a pixel format and a context.
  fullscreen_gl_renderer_c(window_c *window, int32_t width, int32_t height, int32_t color_bits,
                           int32_t depth_bits);
  ~fullscreen_gl_renderer_c() override;

private:
  bool TryMode(int32_t width, int32_t height, int32_t bits, int32_t depth_bits);
  void Release();
};

// Draws in the window as it is, at the window's size.
class windowed_gl_renderer_c : public gl_renderer_c {
public:
  windowed_gl_renderer_c(window_c *window, int32_t color_bits, int32_t depth_bits);
  ~windowed_gl_renderer_c() override;
};
