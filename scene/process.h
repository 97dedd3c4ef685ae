#pragma once

#include <iosfwd>

#include "base/lists.h"

class camera_c;
class renderer_c;
class scene_c;

// A full-screen effect of a scene, run before its objects are drawn (a pre-process) or after
// them (a post-process). It draws only through the drawing interface.
class process_c : public dl_item_c<process_c> {
public:
  process_c() = default;
  process_c(const process_c &) = delete;
  process_c &operator=(const process_c &) = delete;
  virtual ~process_c() = default;
  virtual void Run(renderer_c *renderer, scene_c *scene, camera_c *camera) = 0;
  virtual void Dump(std::ostream &out) = 0;
};
