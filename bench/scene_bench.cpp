// Cost of the scene model's inner operations: reciprocal square roots of normalisation, a
// nine-channel placement envelope and the view-volume classification of a bounding box.

#include <benchmark/benchmark.h>

#include "scene/boundvolume.h"
#include "scene/envelope.h"
#include "scene/object.h"

namespace {

void BM_FastRsqrt(benchmark::State &state) {
  float x = 1.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fast_rsqrt(x));
    x += 0.37f;
    if (x > 1e6f)
      x = 1.0f;
  }
}
BENCHMARK(BM_FastRsqrt);

// A placement envelope of as many TCB keys as the argument, evaluated over its whole range.
void BM_EnvelopeNineChannels(benchmark::State &state) {
  const int32_t key_count = int32_t(state.range(0));
  object_c object("Animated");
  envelope_c envelope(key_count, object.Channels(), 9);
  for (int32_t i = 0; i < key_count; i++) {
    key_c &key = envelope.Key(i);
    key.frame = i * 10;
    key.tension = 0.1f * float(i % 3);
    key.bias = -0.2f;
    for (int channel = 0; channel < 9; channel++)
      key.values[channel] = float((i * 7 + channel * 3) % 11);
  }
  envelope.SetFlags(envelope_c::END_REPEAT);
  float frame = 0.0f;
  const float end = float((key_count - 1) * 10);
  for (auto _ : state) {
    envelope.evaluate(frame);
    benchmark::DoNotOptimize(object.position);
    frame += 0.73f;
    if (frame > end)
      frame = 0.0f;
  }
}
BENCHMARK(BM_EnvelopeNineChannels)->Arg(2)->Arg(8)->Arg(32);

// Transforming a box into view space and classifying it, as every drawn mesh does.
void BM_BoxClassify(benchmark::State &state) {
  boundbox_c box;
  box.Set(vec3_c(-1, -1, -1), vec3_c(1, 1, 1));
  mat34_c matrix;
  matrix.SetRotation(0.3f, 0.2f, 0.1f).Multiply(mat34_c().SetTranslation(vec3_c(0.5f, 0, 4)));
  for (auto _ : state) {
    box.Transform(matrix);
    benchmark::DoNotOptimize(box.Classify(0, 1.0f, 1000.0f));
  }
}
BENCHMARK(BM_BoxClassify);

} // namespace
