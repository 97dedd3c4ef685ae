#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "scene/process.h"
#include "scene/random_states.h"
#include "scene/vecmath.h"

// Coloured points fixed in world space, drawn every frame through the scene's camera without
// depth testing: run as a pre-process, a star field behind the scene's objects. A scene without
// a camera draws none.
class dots_c : public process_c {
public:
  struct point_c {
    vec3_c position;
    vec3_c color;
  };

  // Room for count points, all black at the origin. Points that cannot be allocated (a negative
  // count among them) are the fatal error "Out of memory!" with module "K7R" and the name.
  dots_c(const char *process_name, int32_t point_count);
  void Run(renderer_c *renderer, scene_c *scene, camera_c *camera) override;
  // "DOTS \"name\"", then "Points: n".
  void Dump(std::ostream &out) override;

  const point_c *GetPoints() const { return points.get(); }
  int32_t GetCount() const { return count; }

protected:
  std::unique_ptr<point_c[]> points;
  int32_t count;
};

// A ball of stars: each point at a random distance up to the radius from the centre, in a
// random direction, its colour a random mix of the two colours.
class starball_c : public dots_c {
public:
  using generator_c = random_states_c::starball_generator_c;

  // Fills the points with four draws each of the run's generator: the distance, the turn about
  // y (a whole turn), the turn about x (half a turn) and the colour mix.
  starball_c(const char *process_name, int32_t star_count, const vec3_c &center, float radius,
             const vec3_c &color, const vec3_c &color2, generator_c &generator);
};
