// The grid process: its vertices on the screen and its cells, the rays it casts from the camera
// through a primitive every frame, their texture coordinates and brightness, and what an opaque
// grid does to its scene's clearing.

#include "loaders/primitive_file.h"
#include "scene/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "files/fshell.h"
#include "render/headless_renderer.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"
#include "tests/support/png_bytes.h"

namespace {

const double miss = 3.4028235e38;

double Distance(const vec3_c &a, const vec3_c &b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Floors seen through a planar mapping along y over 4 units: u = 0.5 + x / 4, v = 0.5 - z / 4.
texture_mapping_c FloorMapping() {
  texture_mapping_c mapping;
  mapping.size.Set(4.0f, 4.0f, 4.0f);
  mapping.width_wrap = mapping.height_wrap = 1.0f;
  mapping.flags = texture_mapping_c::MAPPING_PLANAR | texture_mapping_c::MAPPING_AXIS_Y;
  return mapping;
}

class grid_f : public ::testing::Test {
protected:
  // The headless renderer's 640 x 480 screen as the viewport: half sizes 320 and 240, square
  // pixels, so a camera of zoom 3.2 sees the screen point (x, y) along (320 x, 240 y, 768).
  grid_f() { renderer.SetViewportFraction(0.0f, 0.0f, 1.0f, 1.0f); }

  grid_c &Grid(rt_object_c *primitive, int32_t columns, int32_t rows, float fade = 0.0f) {
    grid = std::make_unique<grid_c>("Tunnel", &scene, columns, rows,
                                    std::unique_ptr<rt_object_c>(primitive), fade);
    return *grid;
  }
  // One frame through the camera placed at the position with the heading (degrees).
  void Run(const vec3_c &position, float heading_degrees) {
    camera.position = position;
    camera.heading = heading_degrees * 3.14159265f / 180.0f;
    camera.Update();
    camera.Project(renderer.GetHalfViewportWidth(), renderer.GetHalfViewportHeight(),
                   renderer.GetPixelAspect());
    renderer.SetScene(&scene, &camera, nullptr);
    grid->Run(&renderer, &scene, &camera);
  }

  headless_renderer_c renderer;
  scene_c scene{"scene"};
  camera_c camera{"camera"};
  std::unique_ptr<grid_c> grid;
};

TEST_F(grid_f, VerticesSpanTheScreenAndCellsJoinFourNeighbours) {
  const grid_c &g = Grid(new sphere_c(vec3_c(), 1.0f), 3, 2);
  ASSERT_EQ(g.GetVertexCount(), 12);
  ASSERT_EQ(g.GetRectangleCount(), 6);
  const grid_c::point_c *v = g.GetVertices();
  for (int i = 0; i <= 2; i++)
    for (int j = 0; j <= 3; j++) {
      SCOPED_TRACE("vertex " + std::to_string(i) + ", " + std::to_string(j));
      EXPECT_NEAR(v[i * 4 + j].x, -1.0f + float(j) * 2.0f / 3.0f, 1e-6f);
      EXPECT_EQ(v[i * 4 + j].y, 1.0f - float(i));
    }
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++) {
      SCOPED_TRACE("cell " + std::to_string(i) + ", " + std::to_string(j));
      const grid_c::vertex_c *corners = g.GetRectangles()[i * 3 + j].corners;
      EXPECT_EQ(corners[0].point, &v[i * 4 + j]);
      EXPECT_EQ(corners[1].point, &v[i * 4 + j + 1]);
      EXPECT_EQ(corners[2].point, &v[(i + 1) * 4 + j + 1]);
      EXPECT_EQ(corners[3].point, &v[(i + 1) * 4 + j]);
    }
}

TEST_F(grid_f, VerticesLieWhereTheRaysMeetThePrimitive) {
  // Each case gives the hit of the ray through the screen point (x, y), or false for a miss.
  using hit_t = std::function<bool(float x, float y, vec3_c &hit)>;
  struct {
    const char *name;
    rt_object_c *primitive;
    vec3_c camera;
    float heading;
    hit_t hit;
  } cases[] = {
      // Turned 90 degrees, the camera sees (320 x, 240 y, 768) along (768, 240 y, -320 x). From
      // (1, 2, 3) the floor y = 0 is 2 / (240 |y|) steps of that below rays with y < 0.
      {"floor under a turned camera", new plane_c(vec3_c(0, 1, 0), 0.0f), vec3_c(1, 2, 3), 90.0f,
       [](float x, float y, vec3_c &hit) {
         hit.Set(1.0f - 6.4f / y, 0.0f, 3.0f + (8.0f / 3.0f) * x / y);
         return y < 0.0f;
       }},
      // Inside a sphere of radius 5 around it, every ray meets the sphere 5 away.
      {"sphere around the camera", new sphere_c(vec3_c(1, 2, 3), 5.0f), vec3_c(1, 2, 3), 90.0f,
       [](float x, float y, vec3_c &hit) {
         hit.Set(768.0f, 240.0f * y, -320.0f * x);
         hit.Scale(5.0f / hit.Length()).Add(vec3_c(1, 2, 3));
         return true;
       }},
      // A sphere of radius 1 ten units ahead: the middle ray meets its near side at 9. Every
      // other ray leaves the axis by a slope of at least 120 / 768 and passes by the sphere,
      // which reaches only 1 / sqrt(99).
      {"sphere ahead", new sphere_c(vec3_c(0, 0, 10), 1.0f), vec3_c(), 0.0f,
       [](float x, float y, vec3_c &hit) {
         hit.Set(0.0f, 0.0f, 9.0f);
         return x == 0.0f && y == 0.0f;
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Grid(c.primitive, 4, 4, 2.0f);
    Run(c.camera, c.heading);
    for (int32_t k = 0; k < grid->GetVertexCount(); k++) {
      const grid_c::point_c &vertex = grid->GetVertices()[k];
      SCOPED_TRACE("screen " + std::to_string(vertex.x) + ", " + std::to_string(vertex.y));
      const double distance = Distance(vertex.position, c.camera);
      vec3_c hit;
      if (c.hit(vertex.x, vertex.y, hit)) {
        EXPECT_NEAR(vertex.position.x, hit.x, 1e-4f);
        EXPECT_NEAR(vertex.position.y, hit.y, 1e-4f);
        EXPECT_NEAR(vertex.position.z, hit.z, 1e-4f);
        EXPECT_NEAR(vertex.brightness, 2.0 / distance, 1e-6);
      } else {
        EXPECT_NEAR(distance / miss, 1.0, 1e-5);
        EXPECT_LT(vertex.brightness, 1e-37f);
      }
    }
  }
}

TEST_F(grid_f, CellsTakeTheirCoordinatesFromThePrimitivesMapping) {
  material_c material;
  Grid(new plane_c(vec3_c(0, 1, 0), 1.0f, "floor", material, FloorMapping()), 4, 4);
  Run(vec3_c(), 0.0f);
  // The bottom row of cells sees the floor y = -1 at every corner (the row above it reaches up
  // to the horizon).
  for (int32_t r = 12; r < 16; r++)
    for (const grid_c::vertex_c &corner : grid->GetRectangles()[r].corners) {
      const vec3_c &hit = corner.point->position;
      EXPECT_NEAR(hit.y, -1.0f, 1e-5f);
      EXPECT_NEAR(corner.coords.u, 0.5f + hit.x / 4.0f, 1e-6f);
      EXPECT_NEAR(corner.coords.v, 0.5f - hit.z / 4.0f, 1e-6f);
    }
}

TEST_F(grid_f, AnOpaqueGridMakesItsSceneClearOnlyTheDepthBuffer) {
  struct {
    const char *name;
    float transparency;
    int32_t flags;
    bool background;
  } cases[] = {
      {"opaque", 0.0f, 0, false},
      {"transparent", 0.5f, 0, true},
      {"additive", 0.0f, material_c::MATERIAL_ADDITIVE, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    scene.SetItemFlag(scene_c::SCENE_BACKGROUND, true);
    material_c material;
    material.transparency = c.transparency;
    material.flags = c.flags;
    Grid(new plane_c(vec3_c(0, 1, 0), 1.0f, "floor", material, FloorMapping()), 2, 2);
    EXPECT_EQ((scene.item_flags & scene_c::SCENE_BACKGROUND) != 0, c.background);
    EXPECT_NE(scene.item_flags & scene_c::SCENE_CLEAR_BUFFERS, 0);
  }
}

TEST_F(grid_f, DescribesItsExtent) {
  Grid(new sphere_c(vec3_c(), 1.0f), 32, 24);
  std::ostringstream out;
  grid->Dump(out);
  EXPECT_EQ(out.str(), "GRID \"Tunnel\"\nExtent: 32x24\n");
}

TEST_F(grid_f, PrimitiveFilesAndSizesThatFailAreFatal) {
  memory_files_c files;
  files.files["pic.png"] = PngBytes(4, 4, 3);
  files.files["ball.rto"] = "RTOBJECT\nSphere R=2\nColorMap pic.png\n";
  files.files["empty.rto"] = "RTOBJECT\n";
  auto load = [&](const char *file, int32_t columns, int32_t rows) {
    return FatalErrorOf([&] {
      grid_c("Tunnel", &scene, columns, rows,
             std::unique_ptr<rt_object_c>(LoadRtObject(file, &renderer)), 0.0f);
    });
  };
  EXPECT_EQ(load("ball.rto", 8, 6), "no error");
  EXPECT_EQ(renderer.GetImageCacheCount(), 1);
  EXPECT_EQ(load("missing.rto", 8, 6), "FSHELL|missing.rto|File does not exist!");
  EXPECT_EQ(load("empty.rto", 8, 6), "K7R|empty.rto|No object in file!");
  EXPECT_EQ(load("ball.rto", -1, 6), "K7R|Tunnel|Out of memory!");
  // (-3 + 1) x (-3 + 1) vertices would be a positive count; the cells still cannot be had.
  EXPECT_EQ(load("ball.rto", -3, -3), "K7R|Tunnel|Out of memory!");
  EXPECT_EQ(load("ball.rto", 0, 0), "no error");
}

} // namespace
