#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/constants.h"

// The engine's small math layer: three-component vectors, affine 3x4 matrices and their 4x4
// OpenGL form, and a fast reciprocal square root. Everything works in place on single-precision
// floats; nothing allocates and nothing reports failure.
//
// Points and directions are row vectors: a matrix applies as p' = p * L + t, so the product
// A * B applies A first, then B. World space is left-handed (x right, y up, z into the screen);
// angles are radians, heading about y, pitch about x, bank about z.

class mat34_c;

// Seeds of fast_rsqrt: the top eight mantissa bits of 1/sqrt(x) at the low end of each of the
// 128 ranges selected by the lowest exponent bit and the top six mantissa bits of x.
extern const uint8_t rsqrt_seed_table[128];

// Reciprocal square root of a positive float: a table seed refined by two Newton steps.
inline float fast_rsqrt(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const uint32_t index = (bits >> 17) & 0x7F;
  const uint32_t exponent = (bits >> 23) & 0xFF;
  const uint32_t seed_bits =
      (((380 - exponent) >> 1) << 23) | (uint32_t(rsqrt_seed_table[index]) << 15);
  float y;
  std::memcpy(&y, &seed_bits, sizeof y);
  y = 0.5f * y * (3.0f - x * y * y);
  y = 0.5f * y * (3.0f - x * y * y);
  return y;
}

// Radians to degrees, as angles are shown to people.
inline double ToDegrees(float radians) { return radians * 180.0 * 0.3183098861837907; }

class vec3_c {
public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  vec3_c() = default;
  vec3_c(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

  vec3_c &Set(float vx, float vy, float vz) {
    x = vx;
    y = vy;
    z = vz;
    return *this;
  }
  vec3_c &Add(const vec3_c &v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  vec3_c &Sub(const vec3_c &v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  vec3_c &Scale(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // this = a x b; either operand may be this vector.
  vec3_c &Cross(const vec3_c &a, const vec3_c &b) {
    return Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  float RLength() const { return fast_rsqrt(x * x + y * y + z * z); }
  vec3_c &Normalize() { return Scale(RLength()); }

  // p * L + t, in place or from a source (which may be this vector).
  inline vec3_c &Transform(const mat34_c &m);
  inline vec3_c &Transform(const vec3_c &source, const mat34_c &m);

  vec3_c &RotateX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Set(x, c * y - s * z, c * z + s * y);
  }
  vec3_c &RotateY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Set(c * x + s * z, y, c * z - s * x);
  }
  vec3_c &RotateZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Set(c * x - s * y, c * y + s * x, z);
  }

  // Packed colours are 0x00RRGGBB; x is red, y green, z blue.
  vec3_c &SetColor(uint32_t packed) {
    return Set(float((packed >> 16) & 0xFF) * color_scale,
               float((packed >> 8) & 0xFF) * color_scale, float(packed & 0xFF) * color_scale);
  }
  uint32_t GetColor() const { return (ColorByte(x) << 16) | (ColorByte(y) << 8) | ColorByte(z); }

private:
  // channel * 255 truncated toward zero, low byte kept. The product is formed in double, where
  // it is exact: a float product could round up onto the next integer (257/255 as a float lies
  // just below 257/255, yet times 255.0f gives exactly 257). A product that no 32-bit integer
  // holds (or a NaN) has no low byte to keep and gives 0.
  static uint32_t ColorByte(float channel) {
    const double scaled = double(channel) * 255.0;
    if (!(scaled > -2147483649.0 && scaled < 2147483648.0))
      return 0;
    return uint32_t(int32_t(scaled)) & 0xFF;
  }
};

inline float Dot(const vec3_c &a, const vec3_c &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Affine matrix: m[0..8] the linear part L row by row (row r is the image of axis r, Lrc is
// m[3r + c]), m[9..11] the translation.
class mat34_c {
public:
  float m[12];

  mat34_c() { SetIdentity(); }

  mat34_c &SetIdentity() { return SetLinear(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0); }
  mat34_c &SetTranslation(const vec3_c &v) {
    return SetLinear(1, 0, 0, 0, 1, 0, 0, 0, 1, v.x, v.y, v.z);
  }
  mat34_c &SetScale(const vec3_c &v) { return SetLinear(v.x, 0, 0, 0, v.y, 0, 0, 0, v.z, 0, 0, 0); }
  mat34_c &SetRotationX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return SetLinear(1, 0, 0, 0, c, s, 0, -s, c, 0, 0, 0);
  }
  mat34_c &SetRotationY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return SetLinear(c, 0, -s, 0, 1, 0, s, 0, c, 0, 0, 0);
  }
  mat34_c &SetRotationZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return SetLinear(c, s, 0, -s, c, 0, 0, 0, 1, 0, 0, 0);
  }
  // Euler orientation Rz(bank) * Rx(pitch) * Ry(heading): bank first, then pitch, then heading.
  mat34_c &SetRotation(float heading, float pitch, float bank) {
    mat34_c r;
    SetRotationZ(bank);
    Multiply(r.SetRotationX(pitch));
    return Multiply(r.SetRotationY(heading));
  }

  // this = a * b; either operand may be this matrix.
  mat34_c &SetProduct(const mat34_c &a, const mat34_c &b) {
    const float *p = a.m, *q = b.m;
    float r[12];
    for (int row = 0; row < 4; row++) {
      const float *in = p + 3 * row;
      for (int col = 0; col < 3; col++)
        r[3 * row + col] = in[0] * q[col] + in[1] * q[3 + col] + in[2] * q[6 + col];
    }
    r[9] += q[9];
    r[10] += q[10];
    r[11] += q[11];
    std::memcpy(m, r, sizeof m);
    return *this;
  }
  // this = this * b.
  mat34_c &Multiply(const mat34_c &b) { return SetProduct(*this, b); }
  // c = this * b, this and b unchanged.
  mat34_c &Multiply(const mat34_c &b, mat34_c &c) const { return c.SetProduct(*this, b); }

  // The determinant of L: negative for a mirroring matrix.
  float Determinant() const {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) + m[1] * (m[5] * m[6] - m[3] * m[8]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
  }

  // dest = inverse of this: L^-1 from the cofactors and one reciprocal of the determinant,
  // translation -(t * L^-1). A singular matrix gives infinities or NaNs.
  mat34_c &Invert(mat34_c &dest) const {
    const float *a = m;
    float r[12];
    r[0] = a[4] * a[8] - a[5] * a[7];
    r[1] = a[2] * a[7] - a[1] * a[8];
    r[2] = a[1] * a[5] - a[2] * a[4];
    r[3] = a[5] * a[6] - a[3] * a[8];
    r[4] = a[0] * a[8] - a[2] * a[6];
    r[5] = a[2] * a[3] - a[0] * a[5];
    r[6] = a[3] * a[7] - a[4] * a[6];
    r[7] = a[1] * a[6] - a[0] * a[7];
    r[8] = a[0] * a[4] - a[1] * a[3];
    const float rdet = 1.0f / (a[0] * r[0] + a[1] * r[3] + a[2] * r[6]);
    for (int i = 0; i < 9; i++)
      r[i] *= rdet;
    for (int col = 0; col < 3; col++)
      r[9 + col] = -(a[9] * r[col] + a[10] * r[3 + col] + a[11] * r[6 + col]);
    std::memcpy(dest.m, r, sizeof r);
    return dest;
  }

  vec3_c GetTranslation() const { return vec3_c(m[9], m[10], m[11]); }

private:
  mat34_c &SetLinear(float l00, float l01, float l02, float l10, float l11, float l12, float l20,
                     float l21, float l22, float tx, float ty, float tz) {
    m[0] = l00, m[1] = l01, m[2] = l02;
    m[3] = l10, m[4] = l11, m[5] = l12;
    m[6] = l20, m[7] = l21, m[8] = l22;
    m[9] = tx, m[10] = ty, m[11] = tz;
    return *this;
  }
};

// The 4x4 form handed to OpenGL: L00 L01 L02 0, L10 L11 L12 0, L20 L21 L22 0, tx ty tz 1. Under
// the row-vector convention this is the column-major order glLoadMatrixf takes, as it stands.
class mat44_c {
public:
  float m[16];

  mat44_c() { Set(mat34_c()); }
  explicit mat44_c(const mat34_c &source) { Set(source); }

  mat44_c &Set(const mat34_c &source) {
    for (int row = 0; row < 4; row++) {
      for (int col = 0; col < 3; col++)
        m[4 * row + col] = source.m[3 * row + col];
      m[4 * row + 3] = row == 3 ? 1.0f : 0.0f;
    }
    return *this;
  }
};

inline vec3_c &vec3_c::Transform(const vec3_c &s, const mat34_c &t) {
  const float *a = t.m;
  return Set(s.x * a[0] + s.y * a[3] + s.z * a[6] + a[9],
             s.x * a[1] + s.y * a[4] + s.z * a[7] + a[10],
             s.x * a[2] + s.y * a[5] + s.z * a[8] + a[11]);
}

inline vec3_c &vec3_c::Transform(const mat34_c &t) { return Transform(*this, t); }

// Vectors and matrices are handed to OpenGL and written by envelopes as plain float arrays.
static_assert(sizeof(vec3_c) == 3 * sizeof(float) && std::is_trivially_copyable<vec3_c>::value,
              "vec3_c must be three packed floats");
static_assert(sizeof(mat34_c) == 12 * sizeof(float), "mat34_c must be twelve packed floats");
static_assert(sizeof(mat44_c) == 16 * sizeof(float), "mat44_c must be sixteen packed floats");
