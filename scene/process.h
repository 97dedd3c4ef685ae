#pragma once

#include <iosfwd>

#include "base/lists.h"

class camera_c;
class renderer_c;
class scene_c;

// A full-screen effect of a scene, run before its objects are drawn (a pre-process) or after
// them (a post-process), found in its list by name. It draws only through the drawing
// interface.
class process_c : public virtual_dl_item_c<process_c> {
public:
  explicit process_c(const char *process_name) : virtual_dl_item_c<process_c>(process_name) {}
  process_c(const process_c &) = delete;
  process_c &operator=(const process_c &) = delete;
  virtual void Run(renderer_c *renderer, scene_c *scene, camera_c *camera) = 0;
  // "PROCESS \"name\"": each kind of process writes its own description instead.
  virtual void Dump(std::ostream &out);
};
