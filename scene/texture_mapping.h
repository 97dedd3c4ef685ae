#pragma once

#include <cstdint>

#include "scene/vecmath.h"

// How texture coordinates are projected onto corners: planar, cylindrical, spherical or cubic,
// along one axis, over a size around a centre. The same record serves the colour textures of
// LightWave objects and the ray-traced primitives of grid processes.
class texture_mapping_c {
public:
  enum : int32_t {
    MAPPING_PLANAR = 0x01,
    MAPPING_CYLINDRICAL = 0x02,
    MAPPING_SPHERICAL = 0x04,
    MAPPING_CUBIC = 0x08,
    MAPPING_TYPES = 0x0F,
    MAPPING_AXIS_X = 0x10,
    MAPPING_AXIS_Y = 0x20,
    MAPPING_AXIS_Z = 0x40,
    MAPPING_AXES = 0x70,
  };

  vec3_c size;
  vec3_c center;
  float width_wrap = 0.0f;  // times the image repeats around (cylindrical, spherical)
  float height_wrap = 0.0f; // times the image repeats from pole to pole (spherical)
  int32_t flags = 0;        // one type and one axis
};

// The texture coordinates of a corner.
struct mapcoord_c {
  float u = 0.0f;
  float v = 0.0f;
};

// One corner handed to MapCorners: where it is, and where its coordinates go.
struct mapped_corner_c {
  const vec3_c *position;
  mapcoord_c *coords;
};

// Writes u and v of n corners (3 for a triangle, 4 for a grid cell) by the mapping. A cubic
// mapping maps each face as planar along the axis its normal points most along. Cylindrical
// and spherical coordinates are repaired where a face crosses the seam, so u runs on instead of
// jumping back by a whole wrap. A mapping without one known type and one axis gives u = v = 0.
void MapCorners(const texture_mapping_c &mapping, const mapped_corner_c *corners, int32_t n);
