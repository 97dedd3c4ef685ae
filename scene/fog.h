#pragma once

#include <cstdint>

#include "scene/vecmath.h"

// A scene's fog: the colour it fades to, the distances over which it grows, the amounts at
// those distances and the LightWave fog type bits. A scene without fog has no record.
struct fog_c {
  vec3_c color;
  float min_distance = 0.0f;
  float max_distance = 0.0f;
  float min_amount = 0.0f;
  float max_amount = 0.0f;
  int32_t flags = 0;
};
