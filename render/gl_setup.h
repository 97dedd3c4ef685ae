#pragma once

#include <cstdint>
#include <ostream>

#include "platform/gl_context.h"
#include "scene/renderer.h"

class window_c;
class mat34_c;
class vec3_c;
class mat44_c;
struct fog_c;

// Owns the window's OpenGL pixel format and context, and is the one gate through which the
// renderer changes OpenGL state. Every Apply... issues its OpenGL calls and records the new
// value; the matching Set... compares the request with the record and applies it only when it
// differs, so drawing code can state its whole wish before every batch at the cost of a few
// comparisons. The record is trustworthy only because no other code changes these states.
class gl_setup_c {
public:
  gl_setup_c() = default;
  gl_setup_c(const gl_setup_c &) = delete;
  gl_setup_c &operator=(const gl_setup_c &) = delete;
  // Leaves the context alone: the concrete renderers call DeleteContext themselves.
  virtual ~gl_setup_c() = default;

  // Context and set-up, in this order: SetupPixelFormat, CreateContext, InitState.
  bool SetupPixelFormat(window_c *window, int32_t color_bits, int32_t depth_bits);
  bool CreateContext();
  void DeleteContext();
  // Checks the version and double buffering, then applies the whole initial state; returns the
  // OpenGL error code left after set-up.
  uint32_t InitState();
  // Reads glGetError; every known error is fatal, any other code is returned.
  uint32_t CheckError();
  // The same for an error code read earlier.
  static uint32_t CheckError(uint32_t error);
  void PrintInfo(std::ostream &out) const;

  void ApplyViewport(int32_t x, int32_t y, int32_t width, int32_t height);
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
  void ApplyOrtho();
  void SetOrtho();
  void SetPerspective(float x_factor, float y_factor, float near_plane, float far_plane);
  void ApplyIdentityView();
  void SetIdentityView();
  void SetView(const mat34_c &transform);
  void ApplyClipping(bool on);
  void SetClipping(bool on);
  void ApplyDepthTest(bool on);
  void SetDepthTest(bool on);
  void ApplyFogParams(const fog_c *fog);
  void SetFogParams(const fog_c *fog);
  void ApplyFogColor(bool black);
  void ApplyFog(bool on);
  void SetFog(bool on);
  void ApplySmoothing(bool on);
  void SetSmoothing(bool on);
  void ApplyWireframe(bool on);
  void SetWireframe(bool on);
  void ApplyLineWidth(float width);
  void SetLineWidth(float width);
  void ApplyBlending(bool additive, bool alpha, bool multiply);
  void SetBlending(bool additive, bool alpha, bool multiply);
  // Clears the depth buffer, and the colour buffer too when asked. Blended drawing turns depth
  // writes off, and a clear honours them: they are on for the clear and put back afterwards.
  void ClearDepthBuffer(bool with_color);
  void ApplyShading(bool smooth);
  void SetShading(bool smooth);
  void ApplyNoTexture();
  void SetNoTexture();
  // Binds the texture (a map's, see map_c::GetTexture) with the modulate or the decal
  // environment.
  void SetTexture(const renderer_c::texture_c *texture, bool modulate);
  // Texture creation binds the new texture outside the cache; afterwards the next SetTexture
  // must bind again.
  void ForgetBoundTexture() { texture_bound = false; }
  void ApplyIdentityTextureMatrix();
  void SetIdentityTextureMatrix();
  void SetTextureMatrix(const mat44_c &matrix);
  void SetColor(const vec3_c &color, float alpha);

  int32_t GetMaxTextureSize() const { return max_texture_size; }
  int32_t GetColorBits() const { return color_bits; }
  int32_t GetDepthBits() const { return depth_bits; }

protected:
  window_c *window = nullptr; // the window whose pixel format was set
  gl_context_t context = nullptr;
  int32_t max_texture_size = 0;
  int32_t color_bits = 0; // of the pixel format obtained, not the one asked for
  int32_t depth_bits = 0;

private:
  // The −1 values match no real request, so the first Set... of each kind reaches OpenGL.
  int32_t viewport[4] = {-1, -1, -1, -1};
  float projection_x = -1.0f, projection_y = -1.0f;
  float projection_near = -1.0f, projection_far = -1.0f;
  float fog_color[3] = {0.0f, 0.0f, 0.0f};
  float fog_start = 0.0f, fog_end = 0.0f;
  float line_width = -1.0f;
  const renderer_c::texture_c *bound_texture = nullptr;
  bool has_clip_volume_hint = false;

  bool perspective = false; // a perspective projection is loaded
  bool view_loaded = false; // a non-identity view matrix is loaded
  bool clipping = false;    // volume clipping on
  bool depth_test = false;
  bool fog_params = false; // fog parameters present
  bool fog = false;        // fog enabled
  bool fog_black = false;  // the black fog colour is selected
  bool smoothing = false;
  bool wireframe = false;
  bool additive = false;
  bool alpha = false;
  bool multiply = false;
  bool smooth_shading = false;
  bool texture_bound = false;  // a texture is bound through SetTexture
  bool modulate = false;       // texture environment is modulate
  bool texture_matrix = false; // a non-identity texture matrix is loaded
};
