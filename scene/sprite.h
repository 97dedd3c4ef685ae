#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "scene/boundvolume.h"
#include "scene/material.h"
#include "scene/object.h"

// A textured square, two units wide, that always faces the camera. Its picture is one image map
// named by a sprite command file ("SPRITE" and then "ColorMap", "TransparencyMap",
// "OpacityMap", "DepthTest", "Additive"). Lens flares derive from it and draw the same way.
class sprite_c : public object_c, public boundrect_c {
public:
  enum : uint16_t {
    SPRITE_DEPTH_TEST = 0x0100, // drawn with depth testing
    SPRITE_ADDITIVE = 0x0200,   // blended additively
  };

  // Visible only: not lit, not fogged. The rectangle runs from (-1, -1) to (1, 1) at z = 0.
  explicit sprite_c(const char *sprite_name);

  // Rotation and scale of its own; the position follows the parent's position only.
  void Update(transformation_c *parent) override;
  const vec3_c &GetMinCorner() override { return corners[0]; }
  const vec3_c &GetMaxCorner() override { return corners[3]; }
  // Faces the camera, classifies the rectangle and queues the sprite when any of it is visible.
  void Draw(renderer_c *renderer, scene_c *scene, camera_c *camera, int32_t clip_flags) override;
  void Dump(std::ostream &out) override;

  std::unique_ptr<map_c> color_map;
  mat34_c camera_facing; // object to clip space for the current draw
};
