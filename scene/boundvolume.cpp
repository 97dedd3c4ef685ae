#include "scene/boundvolume.h"

#include <ostream>

int32_t boundvolume_c::ClassifyPoints(const vec3_c *points, int32_t count, int32_t incoming,
                                      float near_distance, float far_distance) {
  if (incoming == CLIP_INSIDE)
    return CLIP_INSIDE;
  int32_t inside[6] = {0, 0, 0, 0, 0, 0};
  for (int32_t i = 0; i < count; i++) {
    const vec3_c &p = points[i];
    inside[0] += p.z >= near_distance;
    inside[1] += p.x >= -p.z;
    inside[2] += p.x <= p.z;
    inside[3] += p.y <= p.z;
    inside[4] += p.y >= -p.z;
    inside[5] += p.z <= far_distance;
  }
  if (far_distance == 0.0f)
    inside[5] = count;
  int32_t result = CLIP_VISIBLE;
  for (int32_t plane = 0; plane < 6; plane++) {
    const int32_t bit = 1 << plane;
    if (incoming & bit)
      inside[plane] = count;
    if (inside[plane] == 0)
      return 0;
    if (inside[plane] == count)
      result |= bit;
  }
  return result;
}

void boundbox_c::Set(const vec3_c &min, const vec3_c &max) {
  for (int i = 0; i < 8; i++)
    corners[i].Set(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
}

void boundbox_c::Transform(const mat34_c &matrix) {
  for (int i = 0; i < 8; i++)
    transformed[i].Transform(corners[i], matrix);
}

void boundbox_c::Dump(std::ostream &out) const {
  const vec3_c &min = corners[0];
  const vec3_c &max = corners[7];
  const vec3_c center = vec3_c(min).Add(max).Scale(0.5f);
  const vec3_c extent = vec3_c(max).Sub(min);
  out << "Minimum Corner: " << min.x << ' ' << min.y << ' ' << min.z
      << "\nMaximum Corner: " << max.x << ' ' << max.y << ' ' << max.z << "\nCenter: " << center.x
      << ' ' << center.y << ' ' << center.z << "\nExtent: " << extent.x << 'x' << extent.y << 'x'
      << extent.z << '\n';
}

void boundrect_c::Set(const vec3_c &min, const vec3_c &max) {
  for (int i = 0; i < 4; i++)
    corners[i].Set(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, min.z);
}

void boundrect_c::Transform(const mat34_c &matrix) {
  for (int i = 0; i < 4; i++)
    transformed[i].Transform(corners[i], matrix);
}
