#pragma once

#include <memory>
#include <vector>

#include "loaders/gltf_accessor.h"
#include "scene/envelope.h"

class gltf_morph_c;
class track_c;

// One channel of a glTF animation as a time function of a frame clock: at frame f it samples
// its keys at f / rate seconds (repeating with the animations' period) and writes the node's
// position, rotation (as heading, pitch and bank), scale or morph weights. Before the first key it
// holds the first value, after the last the last. LINEAR interpolates positions, scales and weights
// straight and rotations along the shorter arc; STEP holds each key until the next; CUBICSPLINE
// follows the Hermite spline of the keys' values and tangents (a rotation is normalised
// afterwards).
class gltf_channel_c : public timefunc_c {
public:
  enum path_t { PATH_TRANSLATION, PATH_ROTATION, PATH_SCALE, PATH_WEIGHTS };
  enum interpolation_t { INTERPOLATION_LINEAR, INTERPOLATION_STEP, INTERPOLATION_CUBIC };

  // Reads and checks the sampler's keys ("Invalid accessor!" for outputs that do not fit the
  // inputs, times that go backwards, ...). A weights channel drives morph, the others target.
  gltf_channel_c(const gltf_reader_c &reader, const tinygltf::AnimationSampler &sampler,
                 path_t path, track_c *target, std::shared_ptr<gltf_morph_c> morph, float rate);

  // Samples at frame / rate seconds, taken modulo the period when it is positive.
  void evaluate(float frame) override;
  void SetPeriod(float seconds) { period = seconds; }
  // The sampled value at a time in seconds: components floats (3, 4 for a rotation's
  // quaternion in the engine's axes, or the weight count).
  void Sample(float seconds, float *out) const;
  float EndTime() const { return times.back(); }

private:
  path_t path;
  interpolation_t interpolation;
  track_c *target;
  std::shared_ptr<gltf_morph_c> morph;
  float rate;
  float period = 0.0f;
  size_t components;
  std::vector<float> times;
  std::vector<float> values; // per key: components (or in-tangent, value, out-tangent)
  std::vector<float> sampled;
};
