// The screen processes' drawing: whole-screen quads for fades and blends, a dots process's
// points, and the textured cells of a ray-cast grid. Every state change goes through the state
// cache; geometry is sent in immediate mode.

#include "render/gl_api.h"
#include "render/gl_renderer.h"
#include "scene/camera.h"
#include "scene/dots.h"
#include "scene/grid.h"
#include "scene/material.h"

void gl_renderer_c::BeginScreenQuad() {
  SetOrtho();
  SetIdentityView();
  SetDepthTest(false);
  SetFog(false);
  SetSmoothing(false);
  SetWireframe(false);
}

void gl_renderer_c::DrawScreenQuad(const vec3_c &color, float alpha) {
  SetColor(color, alpha);
  // Under the orthographic projection and the identity view this covers the viewport.
  static const GLfloat corners[4][3] = {
      {-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}};
  gl.Begin(GL_QUADS);
  for (const GLfloat *corner : corners)
    gl.Vertex3fv(corner);
  gl.End();
}

void gl_renderer_c::MultiplyScreen(const vec3_c &color) {
  BeginScreenQuad();
  SetBlending(false, false, true); // destination x source colour
  SetShading(false);
  SetNoTexture();
  DrawScreenQuad(color, 1.0f);
}

void gl_renderer_c::BlendScreen(const vec3_c &color, float alpha) {
  BeginScreenQuad();
  SetBlending(false, true, false);
  SetShading(false);
  SetNoTexture();
  DrawScreenQuad(color, alpha);
}

void gl_renderer_c::DrawPoints(const dots_c &dots, const mat34_c &view_projection) {
  const int32_t count = dots.GetCount();
  if (count == 0)
    return;
  SetPerspective(current_camera->projection_x, current_camera->projection_y, 1.0f, 1000000.0f);
  SetView(view_projection);
  SetClipping(true);
  SetDepthTest(false);
  SetFog(false);
  SetSmoothing((quality_flags & QUALITY_SMOOTHING) != 0);
  SetBlending(false, false, false);
  SetShading(false);
  SetNoTexture();
  const dots_c::point_c *points = dots.GetPoints();
  gl.Begin(GL_POINTS);
  for (int32_t i = 0; i < count; i++) {
    gl.Color3fv(&points[i].color.x);
    gl.Vertex3fv(&points[i].position.x);
  }
  gl.End();
}

namespace {

// The cells' corners; faded ones carry their vertex's brightness in the colour, with the alpha.
template <bool faded>
void SendCells(const grid_c::rectangle_c *rectangles, int32_t count, [[maybe_unused]] float alpha) {
  gl.Begin(GL_QUADS);
  for (int32_t i = 0; i < count; i++)
    for (const grid_c::vertex_c &corner : rectangles[i].corners) {
      if constexpr (faded) {
        const float b = corner.point->brightness;
        gl.Color4f(b, b, b, alpha);
      }
      gl.TexCoord2fv(&corner.coords.u);
      gl.Vertex2fv(&corner.point->x);
    }
  gl.End();
}

} // namespace

void gl_renderer_c::DrawGrid(const grid_c &grid) {
  const material_c &material = grid.GetPrimitive().material;
  if (!material.color_map)
    return;
  SetOrtho();
  SetIdentityView();
  SetClipping(false);
  SetDepthTest(false);
  SetFog(false);
  SetSmoothing(false);
  SetWireframe(false);
  SetBlending(material.HasFlag(material_c::MATERIAL_ADDITIVE), material.transparency != 0.0f,
              false);
  const bool faded = grid.GetFadeWithDistance() != 0.0f;
  SetShading(faded);
  SetIdentityTextureMatrix();
  SetTexture(material.color_map->GetTexture(), faded);
  const float alpha = 1.0f - material.transparency;
  if (faded) {
    SendCells<true>(grid.GetRectangles(), grid.GetRectangleCount(), alpha);
  } else {
    // The decal environment takes the texture's colour; only the alpha counts.
    SetColor(vec3_c(color_scale, color_scale, color_scale), alpha);
    SendCells<false>(grid.GetRectangles(), grid.GetRectangleCount(), alpha);
  }
}
