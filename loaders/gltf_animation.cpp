// Sampling glTF animation channels on the engine's frame clocks.

#include "loaders/gltf_animation.h"

#include <algorithm>
#include <cmath>

#include "loaders/gltf_axes.h"
#include "loaders/gltf_mesh.h"
#include "scene/entity.h"

gltf_channel_c::gltf_channel_c(const gltf_reader_c &reader,
                               const tinygltf::AnimationSampler &sampler, path_t channel_path,
                               track_c *channel_target, std::shared_ptr<gltf_morph_c> channel_morph,
                               float clock_rate)
    : path(channel_path), target(channel_target), morph(std::move(channel_morph)),
      rate(clock_rate) {
  if (sampler.interpolation == "STEP")
    interpolation = INTERPOLATION_STEP;
  else if (sampler.interpolation == "CUBICSPLINE")
    interpolation = INTERPOLATION_CUBIC;
  else if (sampler.interpolation == "LINEAR" || sampler.interpolation.empty())
    interpolation = INTERPOLATION_LINEAR;
  else
    reader.Error("Invalid glTF file!");
  times = reader.Floats(sampler.input, TINYGLTF_TYPE_SCALAR);
  if (times.empty())
    reader.Error("Invalid accessor!");
  for (size_t i = 0; i < times.size(); i++)
    if (!std::isfinite(times[i]) || (i > 0 && times[i] < times[i - 1]))
      reader.Error("Invalid accessor!");
  const int type = path == PATH_ROTATION  ? TINYGLTF_TYPE_VEC4
                   : path == PATH_WEIGHTS ? TINYGLTF_TYPE_SCALAR
                                          : TINYGLTF_TYPE_VEC3;
  values = reader.Floats(sampler.output, type);
  const size_t per_key = interpolation == INTERPOLATION_CUBIC ? 3 : 1;
  if (values.size() % (times.size() * per_key) != 0 || values.empty())
    reader.Error("Invalid accessor!");
  components = values.size() / (times.size() * per_key);
  if (path != PATH_WEIGHTS && components != size_t(type == TINYGLTF_TYPE_VEC4 ? 4 : 3))
    reader.Error("Invalid accessor!");
  sampled.resize(components);
}

void gltf_channel_c::Sample(float seconds, float *out) const {
  const size_t n = components;
  const size_t stride = interpolation == INTERPOLATION_CUBIC ? 3 * n : n;
  const size_t value_at = interpolation == INTERPOLATION_CUBIC ? n : 0; // after the in-tangent
  auto key = [&](size_t k) { return &values[k * stride + value_at]; };
  const size_t last = times.size() - 1;
  size_t k = 0;
  float s = 0.0f;
  if (seconds >= times[last]) {
    k = last;
  } else if (seconds > times[0]) {
    k = size_t(std::upper_bound(times.begin(), times.end(), seconds) - times.begin()) - 1;
    s = (seconds - times[k]) / (times[k + 1] - times[k]);
  }
  if (k == last || interpolation == INTERPOLATION_STEP || s <= 0.0f) {
    std::copy(key(k), key(k) + n, out);
  } else if (interpolation == INTERPOLATION_LINEAR) {
    const float *a = key(k), *b = key(k + 1);
    if (path == PATH_ROTATION) {
      const quat_c q = Slerp(quat_c{a[0], a[1], a[2], a[3]}.Normalized(),
                             quat_c{b[0], b[1], b[2], b[3]}.Normalized(), s);
      out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    } else {
      for (size_t c = 0; c < n; c++)
        out[c] = a[c] + (b[c] - a[c]) * s;
    }
  } else {
    // Hermite: p(s) = (2s^3 - 3s^2 + 1) p0 + (s^3 - 2s^2 + s) m0 + (-2s^3 + 3s^2) p1 +
    // (s^3 - s^2) m1, the tangents scaled by the time between the keys.
    const float dt = times[k + 1] - times[k];
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2,
                h11 = s3 - s2;
    const float *p0 = key(k), *out_tangent = key(k) + n;
    const float *p1 = key(k + 1), *in_tangent = key(k + 1) - n;
    for (size_t c = 0; c < n; c++)
      out[c] = h00 * p0[c] + h10 * dt * out_tangent[c] + h01 * p1[c] + h11 * dt * in_tangent[c];
  }
}

void gltf_channel_c::evaluate(float frame) {
  float seconds = frame / rate;
  if (period > 0.0f && seconds >= period)
    seconds = std::fmod(seconds, period);
  Sample(seconds, sampled.data());
  const float *v = sampled.data();
  switch (path) {
  case PATH_TRANSLATION:
    target->position = FromGltf(v[0], v[1], v[2]);
    break;
  case PATH_ROTATION:
    RotationFromGltf(v[0], v[1], v[2], v[3])
        .ToHeadingPitchBank(target->heading, target->pitch, target->bank);
    target->heading += 0.0f, target->pitch += 0.0f, target->bank += 0.0f; // no "-0"
    break;
  case PATH_SCALE:
    target->scale.Set(v[0], v[1], v[2]);
    break;
  case PATH_WEIGHTS:
    morph->SetWeights(v, components);
    break;
  }
}
