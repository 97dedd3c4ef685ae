#pragma once

#include <iosfwd>

#include "base/lists.h"
#include "scene/vecmath.h"

class camera_c;
class renderer_c;
class scene_c;

// A full-screen effect of a scene, run before its objects are drawn (a pre-process) or after
// them (a post-process), found in its list by name. It draws only through the drawing
// interface, once per frame, in list order.
class process_c : public virtual_dl_item_c<process_c> {
public:
  explicit process_c(const char *process_name) : virtual_dl_item_c<process_c>(process_name) {}
  process_c(const process_c &) = delete;
  process_c &operator=(const process_c &) = delete;
  // The camera is null for a scene that has none.
  virtual void Run(renderer_c *renderer, scene_c *scene, camera_c *camera) = 0;
  // "PROCESS \"name\"": each kind of process writes its own description instead.
  virtual void Dump(std::ostream &out);
};

// Multiplies the whole viewport by a colour: a grey level fades the picture towards black (0)
// or leaves it as it is (1).
class multiply_c : public process_c {
public:
  multiply_c(const char *process_name, const vec3_c &multiply_color)
      : process_c(process_name), color(multiply_color) {}
  void Run(renderer_c *renderer, scene_c *scene, camera_c *camera) override;
  // "MULTIPLY \"name\"", then "Color: r g b".
  void Dump(std::ostream &out) override;

  vec3_c color;
};

// Blends a colour over the whole viewport: alpha 0 leaves the picture, 1 covers it.
class blend_c : public process_c {
public:
  blend_c(const char *process_name, const vec3_c &blend_color, float blend_alpha)
      : process_c(process_name), color(blend_color), alpha(blend_alpha) {}
  void Run(renderer_c *renderer, scene_c *scene, camera_c *camera) override;
  // "BLEND \"name\"", then "Color: r g b" and "Alpha: a".
  void Dump(std::ostream &out) override;

  vec3_c color;
  float alpha;
};
