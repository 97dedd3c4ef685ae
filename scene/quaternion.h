#pragma once

#include "scene/vecmath.h"

// Unit quaternions for keyed rotations. Formats that key orientations as rotations (angle-axis
// keys, quaternion keys) interpolate them here, so that a turn between two keys is the shortest
// turn and never an Euler flip, and hand the result to the placement channels as heading, pitch
// and bank.
//
// Rotations follow the engine's conventions (vecmath.h): row vectors, a positive angle turns y
// towards z about x, z towards x about y and x towards y about z, and "a then b" applies a first.
struct quat_c {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  // The turn by angle (radians) about axis; an axis of length 0 gives no turn.
  static quat_c FromAxisAngle(const vec3_c &axis, float angle);
  // The orientation of mat34_c::SetRotation(heading, pitch, bank).
  static quat_c FromHeadingPitchBank(float heading, float pitch, float bank);

  // The same turn scaled to length 1; a zero quaternion becomes no turn.
  quat_c Normalized() const;
  // The rotation matrix, translation zero.
  void ToMatrix(mat34_c &matrix) const;
  // Angles for which mat34_c::SetRotation gives this rotation: pitch in [-pi/2, pi/2], heading
  // and bank in (-pi, pi]; straight up or down, bank is 0 and heading takes the whole turn.
  void ToHeadingPitchBank(float &heading, float &pitch, float &bank) const;
};

// The rotation that applies first, then second.
quat_c Then(const quat_c &first, const quat_c &second);
float Dot(const quat_c &a, const quat_c &b);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
quat_c Slerp(const quat_c &a, const quat_c &b, float t);
// Spherical quadrangle interpolation from a (t = 0) to b (t = 1) bent towards the inner points
// a_out (leaving a) and b_in (arriving at b): the rotation counterpart of a cubic Bezier segment.
// Every arc is taken as the quaternions stand, so a and b must have a dot product of 0 or more.
quat_c Squad(const quat_c &a, const quat_c &b, const quat_c &a_out, const quat_c &b_in, float t);

// The logarithm of a unit quaternion: half its angle times its unit axis, so that rotations
// about one axis add as vectors; Exp is its inverse.
vec3_c Log(const quat_c &q);
quat_c Exp(const vec3_c &v);
