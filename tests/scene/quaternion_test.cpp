/*
 * Checks quaternions against the engine's matrix rotations. Axis-angle and heading-pitch-bank
 * quaternions must give the same matrices as SetRotationX/Y/Z and SetRotation. Then must compose
 * like matrix Multiply. Slerp must turn at a constant rate along the shorter arc.
 */
#include "scene/quaternion.h"

#include <gtest/gtest.h>

namespace {

// Compares all twelve elements of the 3x4 matrices, each within 1e-5.
void ExpectSameMatrix(const mat34_c &a, const mat34_c &b) {
  for (int i = 0; i < 12; i++)
    EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << "element " << i;
}

TEST(Quaternion, AxisTurnsMatchTheEngineRotations) {
  const float a = 0.7f;
  struct {
    vec3_c axis;
    mat34_c expected;
  } cases[] = {
      {vec3_c(1, 0, 0), mat34_c().SetRotationX(a)},
      {vec3_c(0, 2, 0), mat34_c().SetRotationY(a)}, // the axis need not be of length 1
      {vec3_c(0, 0, 1), mat34_c().SetRotationZ(a)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.axis.x + 2 * c.axis.y + 4 * c.axis.z);
    mat34_c m;
    quat_c::FromAxisAngle(c.axis, a).ToMatrix(m);
    ExpectSameMatrix(m, c.expected);
  }
  mat34_c none;
  // A zero axis gives the same matrix as a default-constructed mat34_c.
  quat_c::FromAxisAngle(vec3_c(0, 0, 0), a).ToMatrix(none);
  ExpectSameMatrix(none, mat34_c());
}

TEST(Quaternion, HeadingPitchBankRoundTripsThroughTheEngineMatrix) {
  const float angles[][3] = {{0.3f, -0.4f, 1.2f}, {-2.5f, 1.0f, -3.0f}, {3.0f, 0.0f, 0.1f}};
  for (const auto &hpb : angles) {
    SCOPED_TRACE(hpb[0]);
    mat34_c expected, m;
    expected.SetRotation(hpb[0], hpb[1], hpb[2]);
    quat_c q = quat_c::FromHeadingPitchBank(hpb[0], hpb[1], hpb[2]);
    q.ToMatrix(m);
    ExpectSameMatrix(m, expected);
    float h, p, b;
    q.ToHeadingPitchBank(h, p, b);
    EXPECT_NEAR(h, hpb[0], 1e-5f);
    EXPECT_NEAR(p, hpb[1], 1e-5f);
    EXPECT_NEAR(b, hpb[2], 1e-5f);
  }
  // Straight down: bank folds into heading, the matrix stays the same.
  float h, p, b;
  mat34_c expected, m;
  // A pitch of pi/2 rounded to float looks straight down. There heading and bank turn about the
  // same axis, so only their sum can be recovered.
  expected.SetRotation(0.5f, 1.5707964f, 0.25f);
  quat_c::FromHeadingPitchBank(0.5f, 1.5707964f, 0.25f).ToHeadingPitchBank(h, p, b);
  EXPECT_EQ(b, 0.0f);
  ExpectSameMatrix(m.SetRotation(h, p, b), expected);
}

TEST(Quaternion, ThenAppliesTheFirstRotationFirst) {
  const quat_c x = quat_c::FromAxisAngle(vec3_c(1, 0, 0), 0.5f);
  const quat_c y = quat_c::FromAxisAngle(vec3_c(0, 1, 0), -1.1f);
  mat34_c m, expected;
  Then(x, y).ToMatrix(m);
  // Then(x, y) matches x's matrix multiplied by y's matrix.
  expected.SetRotationX(0.5f).Multiply(mat34_c().SetRotationY(-1.1f));
  ExpectSameMatrix(m, expected);
}

TEST(Quaternion, SlerpTurnsAtConstantSpeedAlongTheShorterArc) {
  const vec3_c z(0, 0, 1);
  const quat_c a = quat_c::FromAxisAngle(z, 0.2f), b = quat_c::FromAxisAngle(z, 1.4f);
  // The negated quaternion is the same rotation, yet Slerp must still take the 1.2-radian path.
  const quat_c b_negated = {-b.x, -b.y, -b.z, -b.w};
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
    SCOPED_TRACE(t);
    mat34_c m, expected;
    // The angle grows linearly: at t = 0.25 it is 0.2 + 0.3 = 0.5 radians.
    expected.SetRotationZ(0.2f + 1.2f * t);
    Slerp(a, b, t).ToMatrix(m);
    ExpectSameMatrix(m, expected);
    Slerp(a, b_negated, t).ToMatrix(m);
    ExpectSameMatrix(m, expected);
  }
  // Keys a full turn apart but for a little: the short way round, not the long one.
  mat34_c m, expected;
  // Turns of 3 and -3 radians lie about 0.28 apart across pi. The short arc's midpoint is pi,
  // while the long arc's midpoint would be 0.
  Slerp(quat_c::FromAxisAngle(z, 3.0f), quat_c::FromAxisAngle(z, -3.0f), 0.5f).ToMatrix(m);
  ExpectSameMatrix(m, expected.SetRotationZ(3.14159265f));
}

} // namespace
