#pragma once

#include "base/lists.h"
#include "scene/material.h"
#include "scene/texture_mapping.h"
#include "scene/vecmath.h"

// A ray: where it starts and where it goes (a unit vector).
struct ray_c {
  vec3_c origin;
  vec3_c direction;
};

// An analytic surface that a ray can be cast at: the grid process places every vertex of a
// screen grid where the ray through it meets the surface, and textures the grid by the mapping
// of the hit points with the material's colour map. Intersect is closed-form, single precision
// and allocation-free, since it runs for every grid vertex every frame. Its result is the ray
// parameter of the hit; 0 means a miss (a hit exactly at the origin reads the same).
class rt_object_c : public virtual_dl_item_c<rt_object_c> {
public:
  rt_object_c(const rt_object_c &) = delete;
  rt_object_c &operator=(const rt_object_c &) = delete;

  virtual float Intersect(const ray_c &ray) const = 0;
  virtual vec3_c GetNormal(const vec3_c &point) const = 0;

  material_c material; // its colour map, additive flag and transparency are used
  texture_mapping_c mapping;

protected:
  rt_object_c(const char *object_name, const material_c &object_material,
              const texture_mapping_c &object_mapping)
      : virtual_dl_item_c<rt_object_c>(object_name), material(object_material),
        mapping(object_mapping) {}
};

// The points p with normal . p + distance = 0, built from any normal N and a number D scaled
// together so that the normal has unit length. A ray parallel to it gives an infinite or
// undefined parameter; a ray going away from it a negative one.
class plane_c : public rt_object_c {
public:
  plane_c(const vec3_c &n, float d, const char *object_name = nullptr,
          const material_c &object_material = material_c(),
          const texture_mapping_c &object_mapping = texture_mapping_c());
  float Intersect(const ray_c &ray) const override;
  vec3_c GetNormal(const vec3_c &point) const override;

  vec3_c normal;  // unit length
  float distance; // D scaled with the normal
};

// A plane that a ray meets whichever way it goes: the parameter's absolute value, so a ray
// going away from the plane meets its mirror image behind the ray's origin. With the camera
// between the two, this is a floor and a ceiling.
class double_plane_c : public plane_c {
public:
  using plane_c::plane_c;
  float Intersect(const ray_c &ray) const override;
};

// Seen from outside, a ray meets the near side; from inside, the far side.
class sphere_c : public rt_object_c {
public:
  sphere_c(const vec3_c &sphere_center, float sphere_radius, const char *object_name = nullptr,
           const material_c &object_material = material_c(),
           const texture_mapping_c &object_mapping = texture_mapping_c());
  float Intersect(const ray_c &ray) const override;
  // The unit normal pointing out through the point.
  vec3_c GetNormal(const vec3_c &point) const override;

  vec3_c center;
  float radius;
  float radius_squared;
};

// An infinite cylinder along z through (center.x, center.y) whose section is the ellipse
// X^2 / a^2 + Y^2 / b^2 = 1, a across x and b across y. Only the x and y of a ray count; a ray
// along z misses.
class cylinder_c : public rt_object_c {
public:
  cylinder_c(const vec3_c &cylinder_center, float radius_x, float radius_y,
             const char *object_name = nullptr, const material_c &object_material = material_c(),
             const texture_mapping_c &object_mapping = texture_mapping_c());
  float Intersect(const ray_c &ray) const override;
  // The unit normal of the elliptic section pointing out through the point (z is 0).
  vec3_c GetNormal(const vec3_c &point) const override;

  vec3_c center; // z is not used
  float a, b;
  float ab, a_squared, b_squared;
};
