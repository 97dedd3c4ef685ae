// Processor cost of one frame of a grid process: a ray cast through every vertex into a
// tunnel, the texture coordinates of every cell, brightness with distance, and the cells sent
// into a table of OpenGL functions that do nothing. The work follows the grid's vertices; the
// screen's size does not enter it.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/no_op_gl.h"
#include "render/headless_renderer.h"
#include "scene/camera.h"
#include "scene/grid.h"
#include "scene/scene.h"
#include "tests/render/fake_textures.h"

namespace {

// Arguments: columns, rows, screen width, screen height.
void BM_GridFrame(benchmark::State &state) {
  const gl_api_c saved = gl;
  gl = NoOpGLApi();
  {
    no_op_gl_renderer_c renderer(int32_t(state.range(2)), int32_t(state.range(3)));
    renderer.SetViewportFraction(0.0f, 0.0f, 1.0f, 1.0f);
    scene_c scene("bench");
    camera_c camera("camera");
    camera.position.Set(0.3f, -0.2f, 0.0f);
    camera.heading = 0.2f;
    camera.Update();
    camera.Project(renderer.GetHalfViewportWidth(), renderer.GetHalfViewportHeight(),
                   renderer.GetPixelAspect());
    renderer.SetScene(&scene, &camera, nullptr);

    // A tunnel along z of radius 2, its picture wrapped round it, fading with distance.
    headless_renderer_c::headless_texture_c texture(256, 256, 24, false, true);
    material_c material;
    material.color_map.reset(new fake_map_c(&texture));
    texture_mapping_c mapping;
    mapping.size.Set(4.0f, 4.0f, 8.0f);
    mapping.width_wrap = 2.0f;
    mapping.flags = texture_mapping_c::MAPPING_CYLINDRICAL | texture_mapping_c::MAPPING_AXIS_Z;
    grid_c grid("tunnel", &scene, int32_t(state.range(0)), int32_t(state.range(1)),
                std::make_unique<cylinder_c>(vec3_c(), 2.0f, 2.0f, "tunnel", material, mapping),
                4.0f);
    for (auto _ : state) {
      grid.Run(&renderer, &scene, &camera);
      benchmark::DoNotOptimize(grid.GetVertices()[0].position);
    }
    state.counters["vertices"] = grid.GetVertexCount();
    state.counters["pixels"] = double(state.range(2) * state.range(3));
  }
  gl = saved;
}
BENCHMARK(BM_GridFrame)
    ->Args({32, 24, 640, 480})
    ->Args({32, 24, 1920, 1080})
    ->Args({128, 96, 640, 480})
    ->Args({128, 96, 1920, 1080})
    ->Unit(benchmark::kMicrosecond);

} // namespace
