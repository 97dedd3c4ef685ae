// Resizing a 1024 x 1024 colour image, as texture creation does for oversized pictures.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "image/image.h"

namespace {

// Fills every byte with the top byte of a linear congruential sequence seeded with 12345, so each
// run resizes the same content.
void FillPattern(image_c &image) {
  size_t size = size_t(image.RowSize()) * image.height;
  uint32_t state = 12345;
  for (size_t i = 0; i < size; i++) {
    state = state * 1103515245u + 12345u;
    image.pixels[i] = uint8_t(state >> 24);
  }
}

void ResizeColour(benchmark::State &state) {
  const int32_t target = int32_t(state.range(0));
  image_c source;
  source.Create(1024, 1024, 24, 0);
  FillPattern(source);
  for (auto _ : state) {
    // The fresh copy is made outside the timing because Resize changes image in place; only the
    // resize is measured.
    state.PauseTiming();
    image_c image;
    image.Create(1024, 1024, 24, 0);
    std::memcpy(image.pixels, source.pixels, size_t(source.RowSize()) * source.height);
    state.ResumeTiming();
    image.Resize(target, target, image_c::keep_pad, -0.5f);
    benchmark::DoNotOptimize(image.pixels);
  }
  // Items are target pixels: 256 x 256 = 65,536 per iteration.
  state.SetItemsProcessed(state.iterations() * int64_t(target) * target);
}

} // namespace

BENCHMARK(ResizeColour)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);
