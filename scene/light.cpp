#include "scene/light.h"

#include <cmath>
#include <ostream>

#include "scene/camera.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/scene.h"

void light_c::Update(transformation_c *enclosing) {
  if (IsDirectional()) {
    float aimed_heading, aimed_pitch;
    GetAimedAngles(aimed_heading, aimed_pitch);
    mat34_c rotation;
    rotation.SetRotation(aimed_heading, aimed_pitch, bank);
    const mat34_c translation = PlaceInParent(rotation, enclosing);
    direction.Set(0.0f, 0.0f, 1.0f).Transform(world_rotation);
    world_matrix.SetProduct(world_rotation, translation);
  } else if (flags & LIGHT_POINT) {
    // A point light has no rotation of its own, and leaves its world rotation as it is.
    transformation_c *effective_parent = parent ? parent : enclosing;
    world_matrix.SetTranslation(position);
    if (effective_parent)
      world_matrix.Multiply(effective_parent->world_matrix);
    world_position = world_matrix.GetTranslation();
  }
  effective_color = color;
  effective_color.x *= intensity;
  effective_color.y *= intensity;
  effective_color.z *= intensity;
}

void light_c::ToObjectSpace(const mat34_c &inverse_world, const mat34_c &inverse_rotation) {
  object_position.Transform(world_position, inverse_world);
  if (IsDirectional())
    object_direction.Transform(direction, inverse_rotation);
}

void light_c::SetSpecularProjection(const camera_c &camera, const vec3_c &object_position,
                                    const mat34_c &object_rotation) {
  // Toward the light and toward the viewer (against the camera's forward axis), in world space.
  vec3_c to_light;
  if (IsDirectional())
    to_light = vec3_c(direction).Scale(-1.0f);
  else
    to_light = vec3_c(world_position).Sub(object_position);
  vec3_c to_viewer = vec3_c(0.0f, 0.0f, -1.0f).Transform(camera.camera_rotation);
  const float light_length = Dot(to_light, to_light);
  if (light_length > 0.0f)
    to_light.Scale(fast_rsqrt(light_length));
  // The normal that reflects the light into the eye; straight at the viewer when the light is
  // exactly behind the object.
  vec3_c halfway = vec3_c(to_light).Add(to_viewer);
  const float halfway_length = Dot(halfway, halfway);
  if (halfway_length > 1e-12f)
    halfway.Scale(fast_rsqrt(halfway_length));
  else
    halfway = to_viewer;
  // Two axes across it complete a basis whose third axis is the halfway normal.
  vec3_c helper = std::fabs(halfway.x) < 0.9f ? vec3_c(1.0f, 0.0f, 0.0f) : vec3_c(0.0f, 1.0f, 0.0f);
  vec3_c across, up;
  across.Cross(helper, halfway).Normalize();
  up.Cross(halfway, across);
  // Row r of the world-to-highlight rotation is the r-th component of each basis axis.
  mat34_c to_highlight;
  const vec3_c *axes[3] = {&across, &up, &halfway};
  for (int column = 0; column < 3; column++) {
    to_highlight.m[column] = axes[column]->x;
    to_highlight.m[3 + column] = axes[column]->y;
    to_highlight.m[6 + column] = axes[column]->z;
  }
  object_rotation.Multiply(to_highlight, specular_projection);
}

void light_c::Dump(std::ostream &out) {
  out << "LIGHT \"" << GetName() << "\" ";
  switch (flags & (LIGHT_DISTANT | LIGHT_POINT | LIGHT_SPOT)) {
  case LIGHT_DISTANT:
    out << "(Distant)\n";
    break;
  case LIGHT_POINT:
    out << "(Point)\n";
    break;
  case LIGHT_SPOT:
    out << "(Spot)\n";
    break;
  }
  DumpColor(out, color);
  out << "Intensity: " << intensity << '\n';
  DumpPlacement(out);
  if (flags & LIGHT_SPOT)
    out << "Cone Angle: " << ToDegrees(cone_angle) << "\xC2\xB0\n";
}

void LightSample(const scene_c &scene, const material_c &material, const vec3_c &p, const vec3_c &n,
                 const vec3_c &e, float dissolve, lit_color_c &lit) {
  const bool diffuse = material.diffusion != 0.0f;
  const bool specular = material.specularity != 0.0f && !material.specular_map;
  const bool color_highlights = material.HasFlag(material_c::MATERIAL_COLOR_HIGHLIGHTS);
  const bool double_sided = material.HasFlag(material_c::MATERIAL_DOUBLE_SIDED);

  vec3_c d = scene.ambient_light;
  vec3_c s;
  // The view vector and its mirror image are the same for every light.
  vec3_c mirror;
  if (specular) {
    vec3_c v = vec3_c(e).Sub(p).Normalize();
    mirror = vec3_c(n).Scale(2.0f * Dot(n, v)).Sub(v);
  }
  for (const light_c *light = scene.lights.Head(); light; light = light->Next()) {
    if (light->intensity == 0.0f)
      continue;
    vec3_c c = light->effective_color;
    if (light->flags & light_c::LIGHT_FALLOFF) {
      const float distance = std::sqrt(
          Dot(vec3_c(p).Sub(light->object_position), vec3_c(p).Sub(light->object_position)));
      const float k = 1.0f - distance / light->range;
      if (!(k > 0.0f))
        continue;
      c.Scale(k);
    }
    vec3_c l;
    if (light->IsDirectional())
      l = vec3_c(light->object_direction).Scale(-1.0f);
    else
      l = vec3_c(light->object_position).Sub(p).Normalize();
    if (diffuse) {
      float q = Dot(l, n);
      if (double_sided)
        q = std::fabs(q);
      if (q > 0.0f)
        d.Add(vec3_c(c).Scale(q));
    }
    if (specular) {
      float r = Dot(l, mirror);
      if (r > 0.0f) {
        r = std::pow(r, material.glossiness);
        vec3_c highlight = vec3_c(c).Scale(r);
        if (color_highlights) {
          highlight.x *= material.color.x;
          highlight.y *= material.color.y;
          highlight.z *= material.color.z;
        }
        s.Add(highlight);
      }
    }
  }
  if (material.diffusion != 1.0f)
    d.Scale(material.diffusion);
  if (material.luminosity != 0.0f)
    d.Add(vec3_c(material.luminosity, material.luminosity, material.luminosity));
  if (specular && material.specularity != 1.0f)
    s.Scale(material.specularity);

  if (!material.color_map) {
    lit.diffuse.Set(material.color.x * d.x, material.color.y * d.y, material.color.z * d.z);
    if (!material.specular_map)
      lit.diffuse.Add(s);
    return;
  }
  if (diffuse)
    lit.diffuse = d;
  if (specular)
    lit.specular = dissolve != 0.0f ? vec3_c(s).Scale(1.0f - dissolve) : s;
}
