/*
 * Does the renderer's frame-level work (clears, buffer swaps, scene and box set-up, line boxes)
 * through the gl_setup_c cache and builds the two concrete renderers. Both constructors get a
 * pixel format and a context, then run InitState, SetDefaultPacking and SetSize in that order. The
 * full-screen one switches the display mode first and gives it back on failure. Destructors free
 * the caches before deleting the context.
 */
#include "render/gl_renderer.h"

#include <initializer_list>

#include "base/error.h"
#include "platform/display_modes.h"
#include "platform/window.h"
#include "render/gl_api.h"
#include "scene/camera.h"
#include "scene/vecmath.h"

void gl_renderer_c::SetRenderViewport(int32_t x, int32_t y, int32_t new_width, int32_t new_height) {
  SetViewport(x, y, new_width, new_height);
}

// Clears to the colour, shows that frame, then clears the new back buffer too, so both buffers
// hold the colour afterwards.
void gl_renderer_c::Blank(const vec3_c &color) {
  gl.ClearColor(color.x, color.y, color.z, 1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  SwapGLBuffers(*window);
  gl.Clear(GL_COLOR_BUFFER_BIT);
}

void gl_renderer_c::ClearDepth() { ClearDepthBuffer(false); }

void gl_renderer_c::ClearScreen(const vec3_c &color) {
  gl.ClearColor(color.x, color.y, color.z, 1.0f);
  ClearDepthBuffer(true);
}

void gl_renderer_c::EndFrame() {
  Flush();
  SwapGLBuffers(*window);
}

void gl_renderer_c::DumpInfo(std::ostream &out) {
  PrintInfo(out);
  out << '\n';
  zbuf_renderer_c::DumpInfo(out);
}

// current_camera must be set. A null current_fog drops the fog parameters, so later SetFog(true)
// calls leave fog off.
void gl_renderer_c::BeginScene(float near_plane, float far_plane) {
  SetPerspective(current_camera->projection_x, current_camera->projection_y, near_plane, far_plane);
  SetFogParams(current_fog);
  SetSmoothing((quality_flags & QUALITY_SMOOTHING) != 0);
}

// Boxes are plain depth-tested lines with no blending, so depth writes are on. Each box's view
// comes with DrawRectBox or DrawBox.
void gl_renderer_c::BeginBoxes() {
  SetClipping(true);
  SetDepthTest(true);
  SetFog(false);
  SetLineWidth(1.0f);
  SetBlending(false, false, false);
  SetShading(false);
  SetNoTexture();
}

namespace {

// Lines through the box corners in the given order.
void DrawCorners(GLenum mode, const vec3_c *corners, std::initializer_list<int> order) {
  gl.Begin(mode);
  for (int corner : order)
    gl.Vertex3fv(&corners[corner].x);
  gl.End();
}

} // namespace

void gl_renderer_c::DrawRectBox(const vec3_c *corners, const mat34_c &transform,
                                const vec3_c &color) {
  SetView(transform);
  SetColor(color, 1.0f);
  DrawCorners(GL_LINE_LOOP, corners, {0, 1, 3, 2});
}

// Corners 0,1,3,2 and 4,5,7,6 form two four-corner loops. The lines then join each corner of the
// first loop to the corner four indices on.
void gl_renderer_c::DrawBox(const vec3_c *corners, const mat34_c &transform, const vec3_c &color) {
  SetView(transform);
  SetColor(color, 1.0f);
  DrawCorners(GL_LINE_LOOP, corners, {0, 1, 3, 2});
  DrawCorners(GL_LINE_LOOP, corners, {4, 5, 7, 6});
  DrawCorners(GL_LINES, corners, {0, 4, 1, 5, 3, 7, 2, 6});
}

// color_bits is the granted format's, read by CreateContext, so a 16-bit fallback keeps the
// default packing.
void gl_renderer_c::SetDefaultPacking() {
  if (color_bits >= 24)
    texture_packing |= PACKING_BEST_QUALITY;
}

fullscreen_gl_renderer_c::fullscreen_gl_renderer_c(window_c *new_window, int32_t new_width,
                                                   int32_t new_height, int32_t new_color_bits,
                                                   int32_t new_depth_bits) {
  window = new_window;
  bool switched = false;
  // An explicit colour depth gets exactly one try. A depth of 0 tries 32, then 24, then 16, and
  // stops at the first that works.
  if (new_color_bits != 0) {
    switched = TryMode(new_width, new_height, new_color_bits, new_depth_bits);
  } else {
    for (int32_t bits : {32, 24, 16})
      if ((switched = TryMode(new_width, new_height, bits, new_depth_bits)))
        break;
  }
  if (!switched)
    FatalError("K7R_GL", nullptr, "OpenGL doesn't support this mode!");
  // From here the display mode and the context are ours: a fatal error must give them back,
  // as no destructor runs for a renderer that was never finished.
  try {
    InitState();
    SetDefaultPacking();
    SetSize(new_width, new_height);
  } catch (...) {
    Release();
    throw;
  }
}

// The mode change is undone when the pixel format or the context fails, so the next try starts
// from the desktop mode.
bool fullscreen_gl_renderer_c::TryMode(int32_t mode_width, int32_t mode_height, int32_t bits,
                                       int32_t mode_depth_bits) {
  if (!SetFullscreenMode(*window, mode_width, mode_height, bits))
    return false;
  if (SetupPixelFormat(window, bits, mode_depth_bits) && CreateContext())
    return true;
  RestoreDesktopMode(*window);
  return false;
}

void fullscreen_gl_renderer_c::Release() {
  DeleteContext();
  RestoreDesktopMode(*window);
}

fullscreen_gl_renderer_c::~fullscreen_gl_renderer_c() {
  // The textures go while their context still exists.
  FreeCaches();
  Release();
}

// Failures before the context exists are fatal with nothing to give back. After that, an exception
// deletes the context before passing on.
windowed_gl_renderer_c::windowed_gl_renderer_c(window_c *new_window, int32_t new_color_bits,
                                               int32_t new_depth_bits) {
  window = new_window;
  if (!SetupPixelFormat(window, new_color_bits, new_depth_bits))
    FatalError("K7R_GL", "WGL", "Unable to setup pixel format!");
  if (!CreateContext())
    FatalError("K7R_GL", "WGL", "Unable to create rendering context!");
  try {
    InitState();
    SetDefaultPacking();
    // The window is the full-screen window at the screen origin: its size is the screen's.
    SetSize(window->GetWidth(), window->GetHeight());
  } catch (...) {
    DeleteContext();
    throw;
  }
}

windowed_gl_renderer_c::~windowed_gl_renderer_c() {
  FreeCaches();
  DeleteContext();
}
