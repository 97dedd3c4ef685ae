#include "scene/texture_mapping.h"

#include <cmath>

namespace {

const double pi = 3.14159265358979323846;
const double half_pi = 0.5 * pi;
const double inv_two_pi = 0.15915494309189535;
const double inv_pi = 0.3183098861837907;

// A u difference this large between neighbouring corners means the face crosses the seam.
const float seam_jump = 0.8125f;

// The angle around the axis of a point whose coordinates across the axis are p and q: 0 on the
// positive q side, growing towards negative p. Points on the axis get 0.
double Angle(double p, double q) {
  if (q > 0.0)
    return -std::atan(p / q);
  if (q < 0.0)
    return pi - std::atan(p / q);
  if (p < 0.0)
    return half_pi;
  if (p > 0.0)
    return -half_pi;
  return 0.0;
}

// The angle above the plane of a and c of a point at height b; the poles lie on the b axis.
double Latitude(double a, double b, double c) {
  if (a != 0.0 || c != 0.0)
    return std::atan(b / std::sqrt(a * a + c * c));
  if (b < 0.0)
    return -half_pi;
  if (b > 0.0)
    return half_pi;
  return 0.0;
}

float AroundU(double theta, float width_wrap) {
  return float((1.0 - theta * inv_two_pi) * width_wrap);
}

// The planar axis of a cubic mapping: the one the face normal points most along, z winning ties
// with both others and y winning a tie of x and y.
int32_t DominantAxis(const mapped_corner_c *corners) {
  vec3_c e1 = *corners[1].position, e2 = *corners[2].position, normal;
  e1.Sub(*corners[0].position);
  e2.Sub(*corners[0].position);
  normal.Cross(e1, e2);
  const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
  if (nz >= nx && nz >= ny)
    return texture_mapping_c::MAPPING_AXIS_Z;
  return nx > ny ? texture_mapping_c::MAPPING_AXIS_X : texture_mapping_c::MAPPING_AXIS_Y;
}

// The coordinates of one corner at d from the centre, by the mapping's type.
using map_routine_t = void (*)(int32_t axis, const vec3_c &d, const texture_mapping_c &m,
                               mapcoord_c &c);

void MapPlanar(int32_t axis, const vec3_c &d, const texture_mapping_c &m, mapcoord_c &c) {
  const vec3_c &s = m.size;
  switch (axis) {
  case texture_mapping_c::MAPPING_AXIS_X:
    c.u = 0.5f + d.z / s.z;
    c.v = 0.5f - d.y / s.y;
    break;
  case texture_mapping_c::MAPPING_AXIS_Y:
    c.u = 0.5f + d.x / s.x;
    c.v = 0.5f - d.z / s.z;
    break;
  default:
    c.u = 0.5f + d.x / s.x;
    c.v = 0.5f - d.y / s.y;
    break;
  }
}

void MapCylindrical(int32_t axis, const vec3_c &d, const texture_mapping_c &m, mapcoord_c &c) {
  const vec3_c &s = m.size;
  double theta;
  switch (axis) {
  case texture_mapping_c::MAPPING_AXIS_X:
    theta = Angle(d.z, -d.y);
    c.v = 0.5f - d.x / s.x;
    break;
  case texture_mapping_c::MAPPING_AXIS_Y:
    theta = Angle(-d.x, d.z);
    c.v = 0.5f - d.y / s.y;
    break;
  default:
    theta = Angle(-d.x, -d.y);
    c.v = 0.5f - d.z / s.z;
    break;
  }
  c.u = AroundU(theta, m.width_wrap);
}

void MapSpherical(int32_t axis, const vec3_c &d, const texture_mapping_c &m, mapcoord_c &out) {
  // (a, c) span the equator, b runs from pole to pole.
  double a, b, c;
  switch (axis) {
  case texture_mapping_c::MAPPING_AXIS_X:
    a = d.z, b = d.x, c = -d.y;
    break;
  case texture_mapping_c::MAPPING_AXIS_Y:
    a = -d.x, b = d.y, c = d.z;
    break;
  default:
    a = -d.x, b = d.z, c = -d.y;
    break;
  }
  out.u = AroundU(Angle(a, c), m.width_wrap);
  out.v = float((0.5 - Latitude(a, b, c) * inv_pi) * m.height_wrap);
}

void MapNothing(int32_t, const vec3_c &, const texture_mapping_c &, mapcoord_c &c) {
  c.u = c.v = 0.0f;
}

// Moves u of the second corner by a whole wrap when it jumped across the seam from the first.
void RepairSeam(const mapcoord_c &from, mapcoord_c &to, float width_wrap) {
  const float difference = to.u - from.u;
  if (std::fabs(difference) >= seam_jump)
    to.u += difference < 0.0f ? width_wrap : -width_wrap;
}

} // namespace

void MapCorners(const texture_mapping_c &mapping, const mapped_corner_c *corners, int32_t n) {
  int32_t type = mapping.flags & texture_mapping_c::MAPPING_TYPES;
  int32_t axis = mapping.flags & texture_mapping_c::MAPPING_AXES;
  if (type == texture_mapping_c::MAPPING_CUBIC) {
    type = texture_mapping_c::MAPPING_PLANAR;
    axis = DominantAxis(corners);
  }
  const bool known_axis = axis == texture_mapping_c::MAPPING_AXIS_X ||
                          axis == texture_mapping_c::MAPPING_AXIS_Y ||
                          axis == texture_mapping_c::MAPPING_AXIS_Z;
  if (!known_axis)
    type = 0;

  map_routine_t map_corner = MapNothing;
  if (type == texture_mapping_c::MAPPING_PLANAR)
    map_corner = MapPlanar;
  else if (type == texture_mapping_c::MAPPING_CYLINDRICAL)
    map_corner = MapCylindrical;
  else if (type == texture_mapping_c::MAPPING_SPHERICAL)
    map_corner = MapSpherical;

  for (int32_t k = 0; k < n; k++) {
    vec3_c d = *corners[k].position;
    map_corner(axis, d.Sub(mapping.center), mapping, *corners[k].coords);
  }

  if ((type != texture_mapping_c::MAPPING_CYLINDRICAL &&
       type != texture_mapping_c::MAPPING_SPHERICAL) ||
      n < 2)
    return;
  for (int32_t k = 0; k + 1 < n; k++)
    RepairSeam(*corners[k].coords, *corners[k + 1].coords, mapping.width_wrap);
  RepairSeam(*corners[n - 1].coords, *corners[0].coords, mapping.width_wrap);
}
