// Ray-traced primitive files: the input is loaded as a primitive, which is then cast at by a
// fan of rays as the grid process casts them.

#include "fuzz/playing.h"
#include "loaders/primitive_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_files_c files(data, size);
  headless_renderer_c renderer;
  ExpectingFatalErrors([&] {
    std::unique_ptr<rt_object_c> primitive(LoadRtObject(fuzz_files_c::input_name, &renderer));
    for (int i = 0; i < 16; i++) {
      ray_c ray;
      ray.origin = vec3_c(0.0f, 0.0f, 0.0f);
      ray.direction = vec3_c(float(i % 4) - 1.5f, float(i / 4) - 1.5f, 4.0f);
      ray.direction.Normalize();
      float t = primitive->Intersect(ray);
      vec3_c hit = ray.direction;
      primitive->GetNormal(hit.Scale(t).Add(ray.origin));
    }
  });
  return 0;
}
