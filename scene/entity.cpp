#include "scene/entity.h"

#include <cmath>

void track_c::GetAimedAngles(float &aimed_heading, float &aimed_pitch) const {
  if (!target) {
    aimed_heading = heading;
    aimed_pitch = pitch;
    return;
  }
  const vec3_c d = vec3_c(target->world_position).Sub(position);
  aimed_heading = std::atan2(d.x, d.z);
  aimed_pitch = -std::atan2(d.y, std::sqrt(d.z * d.z + d.x * d.x));
}
