#include "scene/quaternion.h"

#include <algorithm>
#include <cmath>

quat_c quat_c::FromAxisAngle(const vec3_c &axis, float angle) {
  const double length =
      std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
  if (length == 0.0 || !std::isfinite(length))
    return quat_c();
  const double s = std::sin(0.5 * angle) / length;
  return {float(axis.x * s), float(axis.y * s), float(axis.z * s), float(std::cos(0.5 * angle))};
}

quat_c quat_c::FromHeadingPitchBank(float heading, float pitch, float bank) {
  const quat_c z = FromAxisAngle(vec3_c(0, 0, 1), bank);
  const quat_c x = FromAxisAngle(vec3_c(1, 0, 0), pitch);
  const quat_c y = FromAxisAngle(vec3_c(0, 1, 0), heading);
  return Then(Then(z, x), y);
}

quat_c quat_c::Normalized() const {
  const double length = std::sqrt(double(Dot(*this, *this)));
  if (length == 0.0 || !std::isfinite(length))
    return quat_c();
  return {float(x / length), float(y / length), float(z / length), float(w / length)};
}

void quat_c::ToMatrix(mat34_c &matrix) const {
  // The usual column-vector matrix of the quaternion, transposed for row vectors.
  const float xx = x * x, yy = y * y, zz = z * z;
  const float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
  float *m = matrix.m;
  m[0] = 1 - 2 * (yy + zz), m[1] = 2 * (xy + wz), m[2] = 2 * (xz - wy);
  m[3] = 2 * (xy - wz), m[4] = 1 - 2 * (xx + zz), m[5] = 2 * (yz + wx);
  m[6] = 2 * (xz + wy), m[7] = 2 * (yz - wx), m[8] = 1 - 2 * (xx + yy);
  m[9] = m[10] = m[11] = 0.0f;
}

void quat_c::ToHeadingPitchBank(float &heading, float &pitch, float &bank) const {
  // Rz(b) * Rx(p) * Ry(h) has -sin p in row 2, column 1; cos p * (sin h, cos h) in row 2,
  // columns 0 and 2; cos p * (sin b, cos b) in column 1, rows 0 and 1.
  mat34_c r;
  Normalized().ToMatrix(r);
  const float *m = r.m;
  const float sin_pitch = -m[7];
  if (std::fabs(sin_pitch) >= 0.9999999f) {
    pitch = std::copysign(1.5707964f, sin_pitch);
    bank = 0.0f;
    heading = std::atan2(-m[2], m[0]); // Rx(p) * Ry(h): row 0 is (cos h, 0, -sin h)
    return;
  }
  pitch = std::asin(sin_pitch);
  heading = std::atan2(m[6], m[8]);
  bank = std::atan2(m[1], m[4]);
}

quat_c Then(const quat_c &first, const quat_c &second) {
  // Hamilton product second * first: the first rotation is applied first.
  const quat_c &a = second, &b = first;
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

float Dot(const quat_c &a, const quat_c &b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

namespace {

// Spherical interpolation along the great arc from a to b as they stand (the longer one when
// their dot product is negative).
quat_c Arc(const quat_c &a, const quat_c &b, float t) {
  const double cosine = std::min(1.0, std::max(-1.0, double(Dot(a, b))));
  double wa = 1.0 - t, wb = t;
  if (cosine < 0.9999) { // nearly equal keys interpolate linearly, then renormalise
    const double angle = std::acos(cosine), s = std::sin(angle);
    wa = std::sin((1.0 - t) * angle) / s;
    wb = std::sin(t * angle) / s;
  }
  return quat_c{float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
                float(wa * a.w + wb * b.w)}
      .Normalized();
}

} // namespace

quat_c Slerp(const quat_c &a, const quat_c &b, float t) {
  // q and -q are the same turn: take the shorter arc.
  return Dot(a, b) < 0.0f ? Arc(a, {-b.x, -b.y, -b.z, -b.w}, t) : Arc(a, b, t);
}

quat_c Squad(const quat_c &a, const quat_c &b, const quat_c &a_out, const quat_c &b_in, float t) {
  // The arcs as they stand: the inner points may lie more than a half turn apart.
  return Arc(Arc(a, b, t), Arc(a_out, b_in, t), 2.0f * t * (1.0f - t));
}

vec3_c Log(const quat_c &q) {
  const quat_c unit = q.Normalized();
  const double sine =
      std::sqrt(double(unit.x) * unit.x + double(unit.y) * unit.y + double(unit.z) * unit.z);
  if (sine == 0.0)
    return vec3_c(0, 0, 0);
  const double scale = std::atan2(sine, double(unit.w)) / sine;
  return vec3_c(float(unit.x * scale), float(unit.y * scale), float(unit.z * scale));
}

quat_c Exp(const vec3_c &v) {
  const double half = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  if (half == 0.0 || !std::isfinite(half))
    return quat_c();
  const double scale = std::sin(half) / half;
  return {float(v.x * scale), float(v.y * scale), float(v.z * scale), float(std::cos(half))};
}
