#pragma once

#include "scene/vecmath.h"

// The normals loaders give a mesh before it is first drawn, with the formulas of the mesh's own
// normal operations.

// The unit vector along v; a zero vector (a degenerate face, a point at the origin) stays zero,
// as the mesh's own normal operations leave it.
inline void NormalizeOrKeepZero(vec3_c &v) {
  const float length_squared = Dot(v, v);
  if (length_squared > 0.0f)
    v.Scale(fast_rsqrt(length_squared));
}

// normalise((p1 - p0) x (p2 - p0)).
inline vec3_c FaceNormal(const vec3_c &p0, const vec3_c &p1, const vec3_c &p2) {
  vec3_c normal;
  normal.Cross(vec3_c(p1).Sub(p0), vec3_c(p2).Sub(p0));
  NormalizeOrKeepZero(normal);
  return normal;
}
