#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <type_traits>

#include "scene/vecmath.h"

// Placement of everything that has a place in a scene: local channels written by envelopes and
// loaders, an optional parent and target, and the world matrices evaluated from them each frame.

class transformation_c;

// The placement channels. position, heading, pitch, bank and scale are nine contiguous floats
// so that one nine-channel envelope writes them all (see Channels).
class track_c {
public:
  vec3_c position;                    // local position, in the parent's space
  float heading = 0.0f;               // about y, radians
  float pitch = 0.0f;                 // about x
  float bank = 0.0f;                  // about z
  vec3_c scale = vec3_c(1, 1, 1);     // local scale
  int32_t look_ahead = 0;             // path alignment frames from scene files (0 = off); unused
  transformation_c *parent = nullptr; // not owned
  transformation_c *target = nullptr; // not owned; aims cameras and lights

  // The nine placement floats: position, heading, pitch, bank, scale.
  float *Channels() { return &position.x; }

  // The placement description: position, direction in degrees (the degree sign in UTF-8), and
  // the scale when it is not exactly (1, 1, 1).
  void DumpPlacement(std::ostream &out) const;

  // Heading and pitch as the item faces: aimed at the target when one is set (from the item's
  // own position member, not its world position), else its own heading and pitch.
  void GetAimedAngles(float &aimed_heading, float &aimed_pitch) const;
};

static_assert(std::is_standard_layout<track_c>::value &&
                  offsetof(track_c, scale) == offsetof(track_c, position) + 6 * sizeof(float),
              "the nine placement floats must be contiguous");

// An item the scene evaluates once per frame.
class entity_c : public track_c {
public:
  // Evaluates the world placement. parent is the enclosing nested scene, or null at top level;
  // an item's own parent takes precedence over it.
  virtual void Update(transformation_c *parent) = 0;
  // An item that must be updated before this one, or null.
  virtual transformation_c *GetDependency() { return nullptr; }
  virtual ~entity_c() = default;
};

// An entity with world placement.
class transformation_c : public entity_c {
public:
  vec3_c world_position;
  mat34_c world_matrix;   // object to world
  mat34_c world_rotation; // rotation only: no scale, no translation

protected:
  // Places the item in its parent's space (its own parent, else the enclosing scene, else the
  // world): world_rotation becomes the rotation followed by the parent's rotation, and
  // world_position the position carried by the parent's world matrix. Returns the translation
  // to the position followed by the parent's world matrix.
  mat34_c PlaceInParent(const mat34_c &rotation, transformation_c *enclosing);
};
