#pragma once

#include "scene/quaternion.h"
#include "scene/vecmath.h"

// The format's axes are right-handed with y up; the engine's are left-handed with y up. Negating
// z turns one into the other: a model keeps its shape and its picture (the mirror and the change
// of hand cancel), stands upright, and its front, which faces the format's +z, faces a camera
// of the engine that looks down +z from the front.

// A position or direction.
inline vec3_c FromGltf(float x, float y, float z) { return vec3_c(x, y, 0.0f - z); }

// A rotation quaternion (x, y, z, w): the turn about (x, y, z) by an angle becomes the turn
// about (-x, -y, z) by the same angle.
inline quat_c RotationFromGltf(float x, float y, float z, float w) {
  return quat_c{-x, -y, z, w}.Normalized();
}
