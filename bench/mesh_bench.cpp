// Processor cost of drawing a mesh: one frame of a smoothed, lit sphere under three lights
// (cull, light, and the vertex submission of the OpenGL renderer into a table of OpenGL
// functions that do nothing), beside the bare submission of the same vertices into the same
// table, and the mesh's own draw (cull and light) alone at several sizes.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/no_op_gl.h"
#include "render/gl_api.h"
#include "render/headless_renderer.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "tests/render/test_meshes.h"

namespace {

// A scene of one smoothed, lit, specular sphere of about the given number of triangles, three
// point lights around it and a camera in front, placed for drawing.
class sphere_scene_c {
public:
  sphere_scene_c(renderer_c &renderer, int32_t segments) : scene("bench") {
    material_c material;
    material.color.Set(0.8f, 0.6f, 0.4f);
    material.diffusion = 1.0f;
    material.specularity = 0.5f;
    material.glossiness = 20.0f;
    material.flags = material_c::MATERIAL_SMOOTHING;
    // 2 x segments x (rings - 1) triangles, with rings = segments / 2 + 1.
    mesh = MakeSphere("sphere", segments / 2 + 1, segments, 1.0f, material);
    scene.objects.Append(mesh);
    const float places[3][3] = {{-5.0f, 3.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {0.0f, -5.0f, 0.0f}};
    for (const auto &place : places) {
      auto *light = new light_c("light");
      light->flags = light_c::LIGHT_POINT;
      light->color.Set(1.0f, 1.0f, 1.0f);
      light->intensity = 0.5f;
      light->position.Set(place[0], place[1], place[2]);
      scene.lights.Append(light);
    }
    camera = new camera_c("camera");
    camera->position.Set(0.0f, 0.0f, -3.0f);
    scene.cameras.Append(camera);
    scene.Prepare();
    scene.UpdateItems(camera, nullptr);
    renderer.SetViewportFraction(0.0f, 0.0f, 1.0f, 1.0f);
    renderer.SetScene(&scene, camera, nullptr);
    camera->Project(renderer.GetHalfViewportWidth(), renderer.GetHalfViewportHeight(),
                    renderer.GetPixelAspect());
  }

  scene_c scene;
  mesh_c *mesh;
  camera_c *camera;
};

// One frame's processor work: the mesh culls and lights itself, the renderer sends what is
// visible.
void BM_MeshFrame(benchmark::State &state) {
  const gl_api_c saved = gl;
  gl = NoOpGLApi();
  {
    no_op_gl_renderer_c renderer;
    sphere_scene_c sphere(renderer, int32_t(state.range(0)));
    for (auto _ : state) {
      sphere.mesh->Draw(&renderer, &sphere.scene, sphere.camera, 0);
      renderer.Flush();
    }
    state.counters["triangles"] = sphere.mesh->CountFaces();
    state.counters["visible"] = sphere.mesh->elements.Head()->AsTriMesh()->front_count;
  }
  gl = saved;
}
BENCHMARK(BM_MeshFrame)->Arg(224)->Unit(benchmark::kMicrosecond);

// The same visible triangles sent straight into the same table: a colour and a position per
// corner, nothing else.
void BM_BareSubmission(benchmark::State &state) {
  const gl_api_c saved = gl;
  gl = NoOpGLApi();
  {
    no_op_gl_renderer_c renderer;
    sphere_scene_c sphere(renderer, int32_t(state.range(0)));
    sphere.mesh->Draw(&renderer, &sphere.scene, sphere.camera, 0);
    renderer.Flush();
    mesh_c::tri_mesh_c *element = sphere.mesh->elements.Head()->AsTriMesh();
    for (auto _ : state) {
      gl.Begin(GL_TRIANGLES);
      for (int32_t i = 0; i < element->front_count; i++)
        for (const mesh_c::vertex_c &corner : element->front[i]->corners) {
          gl.Color3fv(&corner.point->lit.diffuse.x);
          gl.Vertex3fv(&corner.point->position.x);
        }
      gl.End();
    }
    state.counters["visible"] = element->front_count;
  }
  gl = saved;
}
BENCHMARK(BM_BareSubmission)->Arg(224)->Unit(benchmark::kMicrosecond);

// The mesh's own draw, cull and light, without a renderer that draws: it grows with the
// triangles.
void BM_MeshDraw(benchmark::State &state) {
  headless_renderer_c renderer;
  sphere_scene_c sphere(renderer, int32_t(state.range(0)));
  for (auto _ : state) {
    sphere.mesh->Draw(&renderer, &sphere.scene, sphere.camera, 0);
    renderer.Flush();
  }
  state.SetComplexityN(sphere.mesh->CountFaces());
  state.counters["visible"] = sphere.mesh->elements.Head()->AsTriMesh()->front_count;
}
BENCHMARK(BM_MeshDraw)
    ->Arg(56)
    ->Arg(112)
    ->Arg(224)
    ->Arg(448)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

} // namespace
