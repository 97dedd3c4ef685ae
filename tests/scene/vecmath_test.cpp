#include "scene/vecmath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/scene/expect_near.h"

namespace {

const float kHalfPi = kPi / 2;

// A matrix with every kind of placement in it: scale, all three rotations and a translation.
mat34_c ComposedPlacement() {
  mat34_c m, step;
  m.SetScale(vec3_c(2.0f, 0.5f, 3.0f));
  m.Multiply(step.SetRotation(0.7f, -0.4f, 1.1f));
  m.Multiply(step.SetTranslation(vec3_c(5.0f, -3.0f, 8.0f)));
  return m;
}

TEST(Matrix, IdentityIsNeutralOnBothSides) {
  const mat34_c a = ComposedPlacement(), identity;
  mat34_c left, right;
  left.SetProduct(identity, a);
  right.SetProduct(a, identity);
  ExpectMatrixNear(left, a, 0);
  ExpectMatrixNear(right, a, 0);
}

TEST(Matrix, InverseOfComposedPlacementsGivesIdentity) {
  const mat34_c placements[] = {
      ComposedPlacement(),
      mat34_c().SetTranslation(vec3_c(-4.0f, 9.0f, 1.5f)),
      mat34_c().SetScale(vec3_c(-1.0f, 4.0f, 0.25f)),
      mat34_c().SetRotation(3.0f, 1.2f, -2.5f).Multiply(mat34_c().SetTranslation(vec3_c(1, 2, 3))),
  };
  const mat34_c identity;
  for (const mat34_c &a : placements) {
    mat34_c inverse, product;
    a.Invert(inverse);
    a.Multiply(inverse, product);
    ExpectMatrixNear(product, identity);
    product.SetProduct(inverse, a);
    ExpectMatrixNear(product, identity);
  }
  // Inverting into the matrix itself works as well.
  mat34_c a = ComposedPlacement(), inverse;
  a.Invert(inverse);
  a.Invert(a);
  ExpectMatrixNear(a, inverse, 0);
}

TEST(Matrix, ProductAppliesLeftOperandFirst) {
  // Translate by (1, 0, 0), then turn +90 degrees about z: the origin goes to (1, 0, 0), then
  // to (0, 1, 0).
  mat34_c translate, rotate, product;
  translate.SetTranslation(vec3_c(1, 0, 0));
  rotate.SetRotationZ(kHalfPi);
  translate.Multiply(rotate, product);
  ExpectNear(vec3_c().Transform(product), 0, 1, 0);
  // The in-place forms give the same result whichever operand is the destination.
  mat34_c in_place = translate;
  in_place.Multiply(rotate);
  ExpectMatrixNear(in_place, product, 0);
  mat34_c right = rotate;
  right.SetProduct(translate, right);
  ExpectMatrixNear(right, product, 0);
}

struct rotation_case_c {
  const char *name;
  mat34_c matrix;
  vec3_c in, out;
};

TEST(Matrix, RotationDirections) {
  const rotation_case_c cases[] = {
      {"y +90 x axis", mat34_c().SetRotationY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
      {"y +90 z axis", mat34_c().SetRotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
      {"z +90 x axis", mat34_c().SetRotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {"x +90 y axis", mat34_c().SetRotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
      // Heading alone is the rotation about y.
      {"heading only", mat34_c().SetRotation(kHalfPi, 0, 0), {0, 0, 1}, {1, 0, 0}},
      // Pitch first: (0, 0, 1) pitched by +90 about x goes to (0, -1, 0), which heading leaves.
      {"pitch then heading", mat34_c().SetRotation(kHalfPi, kHalfPi, 0), {0, 0, 1}, {0, -1, 0}},
      // Pitch first: (0, 1, 0) goes to (0, 0, 1), then heading +90 turns it to (1, 0, 0).
      {"pitch then heading y", mat34_c().SetRotation(kHalfPi, kHalfPi, 0), {0, 1, 0}, {1, 0, 0}},
      // Bank before pitch: (1, 0, 0) banks to (0, 1, 0), pitches to (0, 0, 1).
      {"bank then pitch", mat34_c().SetRotation(0, kHalfPi, kHalfPi), {1, 0, 0}, {0, 0, 1}},
  };
  for (const rotation_case_c &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(vec3_c(c.in).Transform(c.matrix), c.out.x, c.out.y, c.out.z);
  }
}

TEST(Matrix, VectorRotationsAgreeWithMatrices) {
  const vec3_c p(0.3f, -1.7f, 2.2f);
  const float a = 0.83f;
  const vec3_c by_matrix[3] = {vec3_c(p).Transform(mat34_c().SetRotationX(a)),
                               vec3_c(p).Transform(mat34_c().SetRotationY(a)),
                               vec3_c(p).Transform(mat34_c().SetRotationZ(a))};
  const vec3_c by_vector[3] = {vec3_c(p).RotateX(a), vec3_c(p).RotateY(a), vec3_c(p).RotateZ(a)};
  for (int axis = 0; axis < 3; axis++)
    ExpectNear(by_vector[axis], by_matrix[axis].x, by_matrix[axis].y, by_matrix[axis].z);
}

TEST(Matrix, Expands44InOpenGLOrder) {
  const mat44_c translation(mat34_c().SetTranslation(vec3_c(1, 2, 3)));
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(translation.m[i], expected[i]) << "entry " << i;

  const mat34_c a = ComposedPlacement();
  const mat44_c wide(a);
  for (int row = 0; row < 4; row++)
    for (int col = 0; col < 4; col++)
      EXPECT_EQ(wide.m[4 * row + col], col < 3 ? a.m[3 * row + col] : (row == 3 ? 1.0f : 0.0f));
}

TEST(Vector, ArithmeticAndCross) {
  vec3_c v(1, 2, 3);
  ExpectNear(v.Add(vec3_c(1, 1, 1)).Scale(2.0f).Sub(vec3_c(0, 1, 2)), 4, 5, 6, 0);
  EXPECT_EQ(Dot(vec3_c(1, 2, 3), vec3_c(4, -5, 6)), 12.0f);
  ExpectNear(vec3_c().Cross(vec3_c(1, 0, 0), vec3_c(0, 1, 0)), 0, 0, 1, 0);
  // The destination may be an operand.
  vec3_c a(2, 3, 4);
  ExpectNear(a.Cross(a, vec3_c(5, 6, 7)), 3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5, 0);
  ExpectNear(vec3_c(3, 0, 4).Normalize(), 0.6f, 0, 0.8f, 2e-7f);
}

TEST(Vector, PackedColours) {
  const vec3_c colour = vec3_c().SetColor(0x00FF8001);
  EXPECT_EQ(colour.x, 255 * 0.003921568859f);
  EXPECT_EQ(colour.y, 128 * 0.003921568859f);
  EXPECT_EQ(colour.z, 1 * 0.003921568859f);
  // Every byte survives the round trip.
  for (uint32_t byte = 0; byte < 256; byte++)
    EXPECT_EQ(vec3_c().SetColor(byte << 16 | byte << 8 | byte).GetColor(),
              byte << 16 | byte << 8 | byte);
  // Back to bytes by multiplying with 255 and truncating toward zero; only the low byte stays.
  EXPECT_EQ(vec3_c(0.5f, 0.999f, 0.0f).GetColor(), 0x007FFE00u);
  EXPECT_EQ(vec3_c(2.0f, 0, 0).GetColor(), 0x00FE0000u);
  EXPECT_EQ(vec3_c(-1.0f, 0, 0).GetColor(), 0x00010000u);
  EXPECT_EQ(vec3_c(NAN, 1e30f, 0).GetColor(), 0u);
  // 257/255 as a float is just below 257/255: its exact product truncates to 256, low byte 0.
  // (Times 255.0f in float it would round up to exactly 257 and give 1.)
  EXPECT_EQ(vec3_c(257.0f / 255.0f, 0, 0).GetColor(), 0u);
}

int32_t UlpDistance(float a, float b) {
  int32_t ia, ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  return ia > ib ? ia - ib : ib - ia;
}

TEST(FastRsqrt, SeedTableRows) {
  EXPECT_EQ(rsqrt_seed_table[0], 0x6A);
  EXPECT_EQ(rsqrt_seed_table[63], 0x01);
  EXPECT_EQ(rsqrt_seed_table[64], 0xFF);
  EXPECT_EQ(rsqrt_seed_table[127], 0x6B);
  // Every entry lies in the band floor((2 / sqrt(x_low) - 1) * 256) or one more, at most 255.
  for (int i = 0; i < 128; i++) {
    const double low = i < 64 ? 2.0 + i * 2.0 / 64 : 1.0 + (i - 64) / 64.0;
    const double exact = std::floor((2.0 / std::sqrt(low) - 1.0) * 256.0);
    EXPECT_GE(rsqrt_seed_table[i], std::min(exact, 255.0)) << i;
    EXPECT_LE(rsqrt_seed_table[i], std::min(exact + 1, 255.0)) << i;
  }
}

TEST(FastRsqrt, WithinTwoUlpOverManyMagnitudes) {
  EXPECT_LE(UlpDistance(fast_rsqrt(4.0f), 0.5f), 1);
  EXPECT_LE(UlpDistance(fast_rsqrt(1.0f), 1.0f), 1);
  int32_t worst = 0;
  float worst_x = 0;
  // Sweep from 1e-30 to 1e30 with a step that visits every table index in every octave.
  for (float x = 1e-30f; x < 1e30f; x *= 1.0037f) {
    const float expected = float(1.0 / std::sqrt(double(x)));
    const int32_t distance = UlpDistance(fast_rsqrt(x), expected);
    if (distance > worst)
      worst = distance, worst_x = x;
  }
  EXPECT_LE(worst, 2) << "at x = " << worst_x;
}

} // namespace
