#include "scene/entity.h"

#include <cmath>
#include <ostream>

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

mat34_c transformation_c::PlaceInParent(const mat34_c &rotation, transformation_c *enclosing) {
  transformation_c *effective_parent = parent ? parent : enclosing;
  world_rotation = rotation;
  mat34_c translation;
  translation.SetTranslation(position);
  if (effective_parent) {
    translation.Multiply(effective_parent->world_matrix);
    world_rotation.Multiply(effective_parent->world_rotation);
  }
  world_position = translation.GetTranslation();
  return translation;
}

void track_c::DumpPlacement(std::ostream &out) const {
  out << "Position: " << position.x << ' ' << position.y << ' ' << position.z
      << "\nDirection: " << ToDegrees(heading) << "\xC2\xB0, " << ToDegrees(pitch) << "\xC2\xB0, "
      << ToDegrees(bank) << "\xC2\xB0\n";
  if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f)
    out << "Scale: " << scale.x << ' ' << scale.y << ' ' << scale.z << '\n';
}
