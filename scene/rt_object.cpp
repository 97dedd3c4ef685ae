#include "scene/rt_object.h"

#include <cmath>

namespace {

// The nearest root that is not behind the ray's origin, or 0 when both are.
float NearestAhead(float t1, float t2) {
  if (t1 >= 0.0f)
    return t1 < t2 ? t1 : t2;
  if (t2 >= 0.0f)
    return t2;
  return 0.0f;
}

} // namespace

plane_c::plane_c(const vec3_c &n, float d, const char *object_name,
                 const material_c &object_material, const texture_mapping_c &object_mapping)
    : rt_object_c(object_name, object_material, object_mapping) {
  const float k = fast_rsqrt(Dot(n, n));
  normal = n;
  normal.Scale(k);
  distance = d * k;
}

float plane_c::Intersect(const ray_c &ray) const {
  return -(distance + Dot(normal, ray.origin)) / Dot(normal, ray.direction);
}

vec3_c plane_c::GetNormal(const vec3_c &) const { return normal; }

float double_plane_c::Intersect(const ray_c &ray) const {
  return std::fabs(plane_c::Intersect(ray));
}

sphere_c::sphere_c(const vec3_c &sphere_center, float sphere_radius, const char *object_name,
                   const material_c &object_material, const texture_mapping_c &object_mapping)
    : rt_object_c(object_name, object_material, object_mapping), center(sphere_center),
      radius(sphere_radius), radius_squared(sphere_radius * sphere_radius) {}

float sphere_c::Intersect(const ray_c &ray) const {
  vec3_c to_center = center;
  to_center.Sub(ray.origin);
  const float beta = -2.0f * Dot(to_center, ray.direction);
  const float delta = beta * beta - 4.0f * (Dot(to_center, to_center) - radius_squared);
  if (delta < 0.0f)
    return 0.0f;
  const float root = std::sqrt(delta);
  return NearestAhead(0.5f * (-beta - root), 0.5f * (root - beta));
}

vec3_c sphere_c::GetNormal(const vec3_c &point) const {
  vec3_c n = point;
  return n.Sub(center).Normalize();
}

cylinder_c::cylinder_c(const vec3_c &cylinder_center, float radius_x, float radius_y,
                       const char *object_name, const material_c &object_material,
                       const texture_mapping_c &object_mapping)
    : rt_object_c(object_name, object_material, object_mapping), center(cylinder_center),
      a(radius_x), b(radius_y), ab(radius_x * radius_y), a_squared(radius_x * radius_x),
      b_squared(radius_y * radius_y) {}

// The hits solve alpha t^2 + 2 mu t + (X^2 b^2 + Y^2 a^2 - a^2 b^2) = 0 for the ray's x and y
// relative to the axis; a quarter of its discriminant simplifies to a^2 b^2 rho.
float cylinder_c::Intersect(const ray_c &ray) const {
  const float x = ray.origin.x - center.x, y = ray.origin.y - center.y;
  const float dx = ray.direction.x, dy = ray.direction.y;
  const float alpha = dx * dx * b_squared + dy * dy * a_squared;
  const float mu = dx * x * b_squared + dy * y * a_squared;
  const float cross = dx * y - dy * x;
  const float rho = alpha - cross * cross;
  if (rho < 0.0f)
    return 0.0f;
  const float s = ab * std::sqrt(rho);
  return NearestAhead((-s - mu) / alpha, (s - mu) / alpha);
}

// The gradient of X^2 / a^2 + Y^2 / b^2, scaled by a^2 b^2 so that it needs no division.
vec3_c cylinder_c::GetNormal(const vec3_c &point) const {
  vec3_c n((point.x - center.x) * b_squared, (point.y - center.y) * a_squared, 0.0f);
  return n.Normalize();
}
