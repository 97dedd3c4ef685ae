#pragma once

#include <cstdint>
#include <iosfwd>

#include "scene/sprite.h"

// A lens flare: a camera-facing, additively blended sprite at its light (its parent), whose
// colour map is the flare picture of the light's parameter record (a flare_map_c). Every frame
// it is sized by its intensity and the scene's global flare intensity, faded in fog and with
// distance, turned and stretched, then queued like any sprite.
class flare_c : public sprite_c {
public:
  enum : uint16_t {
    FLARE_FADE_WITH_DISTANCE = 0x1000, // a fixed size in the scene instead of on the screen
    FLARE_FADE_BEHIND_OBJECTS = 0x2000,
    FLARE_FADE_IN_FOG = 0x4000,
    FLARE_GLOW_BEHIND_OBJECTS = 0x8000,
  };

  // A sprite's defaults, blended additively.
  explicit flare_c(const char *flare_name);

  // Takes the world position of its parent (else of the parent passed in) and no rotation.
  void Update(transformation_c *parent) override;
  // Queues the flare when the scene draws lens flares and it is visible, large enough and
  // inside the clip planes. Fading behind or glowing behind objects draws it depth-tested.
  void Draw(renderer_c *renderer, scene_c *scene, camera_c *camera, int32_t clip_flags) override;
  // "FLARE \"name\"", the fade options, its light's placement and the flare's settings.
  void Dump(std::ostream &out) override;

  float intensity = 0.0f;         // size factor
  float rotation = 0.0f;          // radians, about the view axis
  float nominal_distance = 0.0f;  // with fade with distance: the distance of the nominal size
  float distortion_factor = 1.0f; // horizontal stretch
};
