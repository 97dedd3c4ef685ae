#pragma once

#include <cstdint>
#include <iosfwd>

#include "base/lists.h"
#include "base/strings.h"
#include "scene/entity.h"

class camera_c;
class material_c;
class scene_c;
struct lit_color_c;

// A light of a scene's light list. Meshes are lit on the processor with the lighting equation
// below, in the mesh's own object space: each mesh draw brings every light into its space (one
// position and one direction), so no point is ever transformed.
class light_c : public transformation_c, public dl_item_c<light_c> {
public:
  enum : int32_t {
    LIGHT_DISTANT = 0x01,  // type 0
    LIGHT_POINT = 0x02,    // type 1
    LIGHT_SPOT = 0x04,     // type 2; lit like a distant light, the cone does not limit it
    LIGHT_DIFFUSE = 0x08,  // recorded only
    LIGHT_SPECULAR = 0x10, // recorded only
    LIGHT_FALLOFF = 0x20,  // the intensity fades to 0 at the range
    LIGHT_SHADOW = 0x40,   // recorded only
  };

  explicit light_c(const char *light_name) : name(light_name) {}
  light_c(const light_c &) = delete;
  light_c &operator=(const light_c &) = delete;

  // Distant and spot lights: rotation (aimed at the target when there is one) and position,
  // after the parent's; their direction is +z turned by the rotation. Point lights: position
  // only. Every light: effective colour = colour x intensity.
  void Update(transformation_c *parent) override;
  // The object-space position (and, for distant and spot lights, direction) for a mesh whose
  // inverse world matrix and inverse world rotation are given.
  void ToObjectSpace(const mat34_c &inverse_world, const mat34_c &inverse_rotation);
  // The specular projection for one object: a rotation that carries the object's normals so
  // that the normal halfway between the light and the viewer lands on +z, where the specular
  // map picture has its centre.
  void SetSpecularProjection(const camera_c &camera, const vec3_c &object_position,
                             const mat34_c &object_rotation);
  // "LIGHT \"name\" (type)", colour, intensity, position, direction, scale and cone angle.
  void Dump(std::ostream &out);

  const char *GetName() const { return name; }
  bool IsDirectional() const { return (flags & (LIGHT_DISTANT | LIGHT_SPOT)) != 0; }

  vec3_c color;
  float intensity = 0.0f; // a light of intensity 0 is skipped
  vec3_c effective_color; // colour x intensity
  float range = 0.0f;
  float cone_angle = 0.0f; // radians
  vec3_c direction = vec3_c(0.0f, 0.0f, 1.0f);
  vec3_c object_position;
  vec3_c object_direction = vec3_c(0.0f, 0.0f, 1.0f);
  mat34_c specular_projection;
  int32_t flags = LIGHT_DIFFUSE | LIGHT_SPECULAR;

private:
  string_c name;
};

// The lighting equation at one sample of a mesh (a point, or the sample point of a triangle or
// line) at position p with unit normal n, both in the mesh's object space, for the scene's
// ambient light and lights (already in that space), the eye position e in that space and the
// mesh's dissolve. Writes the colours that the material's maps and coefficients call for and
// leaves the others as they were.
void LightSample(const scene_c &scene, const material_c &material, const vec3_c &p, const vec3_c &n,
                 const vec3_c &e, float dissolve, lit_color_c &lit);
