/*
 * Gtest helpers that compare a vector or a 3x4 matrix component by component, each within a
 * tolerance.
 */
#pragma once

#include <gtest/gtest.h>

#include "scene/vecmath.h"

const float kPi = 3.14159265358979f;

inline void ExpectNear(const vec3_c &v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

inline void ExpectMatrixNear(const mat34_c &a, const mat34_c &b, float tolerance = 1e-5f) {
  /* Checks all twelve entries of m and names the index of any that differ. */
  for (int i = 0; i < 12; i++)
    EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "entry " << i;
}
