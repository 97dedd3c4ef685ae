#pragma once

#include <cstdint>
#include <iosfwd>

#include "scene/vecmath.h"

// Small bounding volumes in object space. Before an item is drawn its corners are carried into
// the camera's normalised view space (where the visible volume is |x| <= z, |y| <= z between the
// near and far planes) and classified against the view volume.
class boundvolume_c {
public:
  // Clip flags. In a result, a plane bit means every corner is inside that plane; in incoming
  // flags it means the volume is already known to be entirely inside it.
  enum : int32_t {
    CLIP_NEAR = 0x01,    // z >= near
    CLIP_LEFT = 0x02,    // x >= -z
    CLIP_RIGHT = 0x04,   // x <= z
    CLIP_TOP = 0x08,     // y <= z
    CLIP_BOTTOM = 0x10,  // y >= -z
    CLIP_FAR = 0x20,     // z <= far; always inside when far is 0
    CLIP_VISIBLE = 0x40, // set in every non-zero result
    CLIP_INSIDE = 0x7F,  // entirely inside everything
  };

  int32_t clip_flags = 0; // the result of the last classification, stored by the caller

protected:
  // 0 when every point is outside one plane, else CLIP_VISIBLE and the planes that hold every
  // point. Planes set in incoming are not tested; incoming CLIP_INSIDE tests nothing.
  static int32_t ClassifyPoints(const vec3_c *points, int32_t count, int32_t incoming,
                                float near_distance, float far_distance);
};

// A box of eight corners: (x0,y0,z0), (x1,y0,z0), (x0,y1,z0), (x1,y1,z0), then the same at z1.
// The first corner is the minimum, the last the maximum. A new box is all zero.
class boundbox_c : public boundvolume_c {
public:
  void Set(const vec3_c &min, const vec3_c &max);
  // Every corner times the matrix, into the transformed corners.
  void Transform(const mat34_c &matrix);
  int32_t Classify(int32_t incoming, float near_distance, float far_distance) const {
    return ClassifyPoints(transformed, 8, incoming, near_distance, far_distance);
  }
  // Minimum and maximum corners, centre and extent ("2x2x2").
  void Dump(std::ostream &out) const;

  const vec3_c &GetMinCorner() const { return corners[0]; }
  const vec3_c &GetMaxCorner() const { return corners[7]; }

  vec3_c corners[8];
  vec3_c transformed[8];
};

// A rectangle of four corners at one depth: (x0,y0,z), (x1,y0,z), (x0,y1,z), (x1,y1,z).
class boundrect_c : public boundvolume_c {
public:
  // The depth is the minimum corner's z.
  void Set(const vec3_c &min, const vec3_c &max);
  void Transform(const mat34_c &matrix);
  int32_t Classify(int32_t incoming, float near_distance, float far_distance) const {
    return ClassifyPoints(transformed, 4, incoming, near_distance, far_distance);
  }

  vec3_c corners[4];
  vec3_c transformed[4];
};
