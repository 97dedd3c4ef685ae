// Mesh and sprite drawing. Every state change goes through the state cache; geometry is sent in
// immediate mode. A triangle batch is drawn in passes: the base pass, then either one highlight
// pass or one specular map pass per light, then a reflection pass. Each pass picks its vertex
// routine once, so the loops over triangles and corners test nothing they could have decided
// before.

#include "render/gl_api.h"
#include "render/gl_renderer.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "scene/sprite.h"

namespace {

using triangle_t = mesh_c::triangle_c;
using line_t = mesh_c::line_c;

// Pass states of a triangle batch.
enum : int32_t {
  PASS_DONE = 0, // also the base pass, which every batch starts with
  PASS_HIGHLIGHT = 1,
  PASS_SPECULAR_MAP = 2,
  PASS_REFLECTION = 3,
};

// Where a routine takes its colours from: nowhere (the colour set before the batch), the face's
// lit colour once per primitive, or each corner point's lit colour.
enum color_source_e { NO_COLOR, FACE_COLOR, POINT_COLOR };

template <bool with_alpha>
inline void SendColor(const vec3_c &color, [[maybe_unused]] float alpha) {
  if constexpr (with_alpha)
    gl.Color4f(color.x, color.y, color.z, alpha);
  else
    gl.Color3fv(&color.x);
}

// T-0, T-F, T-FA, T-P, T-PA, T-T, T-FT, T-FTA, T-PT and T-PTA.
template <color_source_e color, bool with_alpha, bool textured>
void SendTriangles(triangle_t *const *triangles, int32_t count, [[maybe_unused]] float alpha) {
  for (int32_t i = 0; i < count; i++) {
    const triangle_t &triangle = *triangles[i];
    if constexpr (color == FACE_COLOR)
      SendColor<with_alpha>(triangle.lit.diffuse, alpha);
    for (const mesh_c::vertex_c &corner : triangle.corners) {
      const mesh_c::point_c &point = *corner.point;
      if constexpr (color == POINT_COLOR)
        SendColor<with_alpha>(point.lit.diffuse, alpha);
      if constexpr (textured)
        gl.TexCoord2f(corner.u, corner.v);
      gl.Vertex3fv(&point.position.x);
    }
  }
}

// T-N: the point normals as texture coordinates, which the texture matrix turns into a sphere
// map look-up.
void SendNormals(triangle_t *const *triangles, int32_t count, float) {
  for (int32_t i = 0; i < count; i++)
    for (const mesh_c::vertex_c &corner : triangles[i]->corners) {
      gl.TexCoord3fv(&corner.point->normal.x);
      gl.Vertex3fv(&corner.point->position.x);
    }
}

bool IsBlack(const vec3_c &color) { return color.x == 0.0f && color.y == 0.0f && color.z == 0.0f; }

// T-HF: the faces' lit specular colours; faces without a highlight are left out.
void SendFaceHighlights(triangle_t *const *triangles, int32_t count, float) {
  for (int32_t i = 0; i < count; i++) {
    const triangle_t &triangle = *triangles[i];
    if (IsBlack(triangle.lit.specular))
      continue;
    gl.Color3fv(&triangle.lit.specular.x);
    for (const mesh_c::vertex_c &corner : triangle.corners)
      gl.Vertex3fv(&corner.point->position.x);
  }
}

// T-HS: the points' lit specular colours; triangles with no highlight at any corner are left out.
void SendPointHighlights(triangle_t *const *triangles, int32_t count, float) {
  for (int32_t i = 0; i < count; i++) {
    const mesh_c::vertex_c *corners = triangles[i]->corners;
    if (IsBlack(corners[0].point->lit.specular) && IsBlack(corners[1].point->lit.specular) &&
        IsBlack(corners[2].point->lit.specular))
      continue;
    for (int corner = 0; corner < 3; corner++) {
      gl.Color3fv(&corners[corner].point->lit.specular.x);
      gl.Vertex3fv(&corners[corner].point->position.x);
    }
  }
}

// L-0, L-F, L-FA, L-P and L-PA.
template <color_source_e color, bool with_alpha>
void SendLines(const line_t *lines, int32_t count, [[maybe_unused]] float alpha) {
  for (int32_t i = 0; i < count; i++) {
    const line_t &line = lines[i];
    if constexpr (color == FACE_COLOR)
      SendColor<with_alpha>(line.lit.diffuse, alpha);
    for (const mesh_c::vertex_c &corner : line.corners) {
      if constexpr (color == POINT_COLOR)
        SendColor<with_alpha>(corner.point->lit.diffuse, alpha);
      gl.Vertex3fv(&corner.point->position.x);
    }
  }
}

using triangle_routine_t = void (*)(triangle_t *const *, int32_t, float);
using line_routine_t = void (*)(const line_t *, int32_t, float);

// The routines that send lit colours: the faces' (flat) or the points' (smooth), with texture
// coordinates when textured, with the batch alpha when the batch is see-through.
triangle_routine_t LitTriangleRoutine(bool smooth, bool textured, bool with_alpha) {
  static const triangle_routine_t routines[2][2][2] = {
      {{SendTriangles<FACE_COLOR, false, false>, SendTriangles<FACE_COLOR, true, false>},
       {SendTriangles<FACE_COLOR, false, true>, SendTriangles<FACE_COLOR, true, true>}},
      {{SendTriangles<POINT_COLOR, false, false>, SendTriangles<POINT_COLOR, true, false>},
       {SendTriangles<POINT_COLOR, false, true>, SendTriangles<POINT_COLOR, true, true>}},
  };
  return routines[smooth][textured][with_alpha];
}

line_routine_t LitLineRoutine(bool smooth, bool with_alpha) {
  static const line_routine_t routines[2][2] = {
      {SendLines<FACE_COLOR, false>, SendLines<FACE_COLOR, true>},
      {SendLines<POINT_COLOR, false>, SendLines<POINT_COLOR, true>},
  };
  return routines[smooth][with_alpha];
}

// The texture matrix of a sphere-mapped pass: the projection, then the scale (0.5, -0.5, 0) and
// the translation (0.5, 0.5, 0), so a normal's x and y land on 0.5 + 0.5 x and 0.5 - 0.5 y.
mat44_c SphereMapMatrix(const mat34_c &projection) {
  mat34_c matrix, step;
  projection.Multiply(step.SetScale(vec3_c(0.5f, -0.5f, 0.0f)), matrix);
  matrix.Multiply(step.SetTranslation(vec3_c(0.5f, 0.5f, 0.0f)));
  return mat44_c(matrix);
}

// All six plane bits set: the box is inside every plane and needs no clipping.
bool NeedsClipping(int32_t clip_flags) {
  const int32_t planes = boundvolume_c::CLIP_INSIDE & ~boundvolume_c::CLIP_VISIBLE;
  return (clip_flags & planes) != planes;
}

} // namespace

void gl_renderer_c::BeginObject(mesh_c *mesh) {
  current_mesh = mesh;
  object_lit = (mesh->item_flags & object_c::ITEM_LIT) != 0;
  if (quality_flags & QUALITY_SPECULAR_MAPS)
    for (light_c *light = current_scene->lights.Head(); light; light = light->Next())
      light->SetSpecularProjection(*current_camera, mesh->world_position, mesh->world_rotation);
  SetView(mesh->object_to_clip);
  SetClipping(NeedsClipping(mesh->clip_flags));
  SetDepthTest(true);
  SetFog((mesh->item_flags & object_c::ITEM_FOG) != 0);
}

void gl_renderer_c::DrawTriangles(mesh_c::triangle_c *const *triangles, int32_t count,
                                  const material_c &material) {
  // Every pass of the batch draws with the same alpha; it is known before the first one chooses
  // its colours.
  batch_alpha = (1.0f - current_mesh->dissolve) * (1.0f - material.transparency);
  int32_t pass = PASS_DONE;
  do {
    if (triangle_routine_t routine = NextPass(pass, material)) {
      gl.Begin(GL_TRIANGLES);
      routine(triangles, count, batch_alpha);
      gl.End();
    }
  } while (pass != PASS_DONE);
}

gl_renderer_c::triangle_routine_t gl_renderer_c::NextPass(int32_t &pass,
                                                          const material_c &material) {
  if (pass == PASS_DONE)
    return BasePass(pass, material);
  // Every extra pass adds its colour (GL_ONE, GL_ONE) and writes no depth.
  SetBlending(true, false, false);
  switch (pass) {
  case PASS_HIGHLIGHT: {
    pass = material.reflection_map ? PASS_REFLECTION : PASS_DONE;
    SetNoTexture();
    bool smooth = material.HasFlag(material_c::MATERIAL_SMOOTHING);
    SetShading(smooth);
    return smooth ? SendPointHighlights : SendFaceHighlights;
  }
  case PASS_SPECULAR_MAP:
    return SpecularMapPass(pass, material);
  case PASS_REFLECTION:
    pass = PASS_DONE;
    return ReflectionPass(material);
  }
  return nullptr;
}

gl_renderer_c::triangle_routine_t gl_renderer_c::BasePass(int32_t &pass,
                                                          const material_c &material) {
  const float dissolve = current_mesh->dissolve;
  const map_c *color_map = material.color_map.get();
  SetWireframe(material.HasFlag(material_c::MATERIAL_OUTLINE));
  SetLineWidth(material.line_thickness);
  SetBlending(material.HasFlag(material_c::MATERIAL_ADDITIVE),
              dissolve != 0.0f || material.transparency != 0.0f ||
                  (color_map && color_map->HasAlpha()),
              false);

  // Without a texture the highlight is already in the lit colours, so only a specular map adds
  // a pass of its own.
  const bool highlighted = object_lit && material.specularity != 0.0f;
  const bool specular_maps = material.specular_map && (quality_flags & QUALITY_SPECULAR_MAPS) != 0;
  if (highlighted && specular_maps)
    pass = PASS_SPECULAR_MAP;
  else if (highlighted && color_map)
    pass = PASS_HIGHLIGHT;
  else
    pass = material.reflection_map ? PASS_REFLECTION : PASS_DONE;

  const bool lit_colors =
      object_lit && (material.diffusion != 0.0f || material.specularity != 0.0f);
  const bool smooth = material.HasFlag(material_c::MATERIAL_SMOOTHING);
  const bool see_through = dissolve != 0.0f || material.transparency != 0.0f;
  if (color_map) {
    SetTexture(color_map->GetTexture(), object_lit || color_map->HasAlpha());
    SetIdentityTextureMatrix();
    if (lit_colors) {
      SetShading(smooth);
      return LitTriangleRoutine(smooth, true, see_through);
    }
    const float luminosity = material.luminosity;
    SetColor(vec3_c(luminosity, luminosity, luminosity), batch_alpha);
    SetShading(false);
    return SendTriangles<NO_COLOR, false, true>;
  }
  SetNoTexture();
  if (lit_colors) {
    SetShading(smooth);
    return LitTriangleRoutine(smooth, false, see_through);
  }
  vec3_c color = material.color;
  if (object_lit)
    color.Scale(material.luminosity);
  SetColor(color, batch_alpha);
  SetShading(false);
  return SendTriangles<NO_COLOR, false, false>;
}

gl_renderer_c::triangle_routine_t gl_renderer_c::SpecularMapPass(int32_t &pass,
                                                                 const material_c &material) {
  light_c *light = light_cursor ? light_cursor : current_scene->lights.Head();
  triangle_routine_t routine = nullptr;
  while (light && !routine) {
    routine = LightPass(*light, material);
    light = light->Next();
  }
  light_cursor = light;
  if (!light)
    pass = material.reflection_map ? PASS_REFLECTION : PASS_DONE;
  return routine;
}

gl_renderer_c::triangle_routine_t gl_renderer_c::LightPass(const light_c &light,
                                                           const material_c &material) {
  if (light.intensity <= 0.0f)
    return nullptr;
  vec3_c color = light.effective_color;
  color.Scale((1.0f - current_mesh->dissolve) * material.specularity);
  if (material.HasFlag(material_c::MATERIAL_COLOR_HIGHLIGHTS))
    color.Set(color.x * material.color.x, color.y * material.color.y, color.z * material.color.z);
  if (color.x <= 0.0f && color.y <= 0.0f && color.z <= 0.0f)
    return nullptr;
  const renderer_c::texture_c *texture = material.specular_map->GetTexture();
  if (color.x == 1.0f && color.y == 1.0f && color.z == 1.0f) {
    SetTexture(texture, false);
  } else {
    SetTexture(texture, true);
    SetColor(color, 1.0f);
  }
  SetTextureMatrix(SphereMapMatrix(light.specular_projection));
  SetShading(false);
  return SendNormals;
}

gl_renderer_c::triangle_routine_t gl_renderer_c::ReflectionPass(const material_c &material) {
  const float strength = (1.0f - current_mesh->dissolve) * material.reflection;
  if (!material.reflection_map || strength <= 0.0f)
    return nullptr;
  const renderer_c::texture_c *texture = material.reflection_map->GetTexture();
  if (strength == 1.0f) {
    SetTexture(texture, false);
  } else {
    SetTexture(texture, true);
    SetColor(vec3_c(strength, strength, strength), 1.0f);
  }
  SetTextureMatrix(SphereMapMatrix(current_mesh->object_to_view));
  SetShading(false);
  return SendNormals;
}

void gl_renderer_c::DrawLines(const mesh_c::line_c *lines, int32_t count,
                              const material_c &material) {
  const float dissolve = current_mesh->dissolve;
  SetWireframe(false);
  SetLineWidth(material.line_thickness);
  const bool see_through = dissolve != 0.0f || material.transparency != 0.0f;
  SetBlending(material.HasFlag(material_c::MATERIAL_ADDITIVE), see_through, false);
  SetNoTexture();
  batch_alpha = (1.0f - dissolve) * (1.0f - material.transparency);

  line_routine_t routine;
  if (object_lit && (material.diffusion != 0.0f || material.specularity != 0.0f)) {
    bool smooth = material.HasFlag(material_c::MATERIAL_SMOOTHING);
    SetShading(smooth);
    routine = LitLineRoutine(smooth, see_through);
  } else {
    vec3_c color = material.color;
    if (object_lit)
      color.Scale(material.luminosity);
    SetColor(color, batch_alpha);
    SetShading(false);
    routine = SendLines<NO_COLOR, false>;
  }
  gl.Begin(GL_LINES);
  routine(lines, count, batch_alpha);
  gl.End();
}

void gl_renderer_c::BeginSprites() {
  SetWireframe(false);
  SetShading(false);
}

void gl_renderer_c::DrawSprite(sprite_c *sprite) {
  SetView(sprite->camera_facing);
  SetClipping(NeedsClipping(sprite->clip_flags));
  SetDepthTest((sprite->item_flags & sprite_c::SPRITE_DEPTH_TEST) != 0);
  SetFog((sprite->item_flags & object_c::ITEM_FOG) != 0);

  const map_c &color_map = *sprite->color_map;
  const bool see_through = sprite->dissolve != 0.0f || color_map.HasAlpha();
  SetBlending((sprite->item_flags & sprite_c::SPRITE_ADDITIVE) != 0, see_through, false);
  SetTexture(color_map.GetTexture(), see_through);
  SetIdentityTextureMatrix();
  if (see_through)
    SetColor(vec3_c(1.0f, 1.0f, 1.0f), 1.0f - sprite->dissolve);

  // The square in the sprite's plane, the picture upright on it.
  static const GLfloat corners[4][5] = {
      {0.0f, 0.0f, -1.0f, 1.0f, 0.0f},
      {1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
      {1.0f, 1.0f, 1.0f, -1.0f, 0.0f},
      {0.0f, 1.0f, -1.0f, -1.0f, 0.0f},
  };
  gl.Begin(GL_QUADS);
  for (const GLfloat *corner : corners) {
    gl.TexCoord2f(corner[0], corner[1]);
    gl.Vertex3fv(corner + 2);
  }
  gl.End();
}
