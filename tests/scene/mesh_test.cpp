#include "scene/mesh.h"

#include <array>
#include <bitset>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/headless_renderer.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "tests/scene/expect_near.h"
#include "tests/scene/scene_support.h"
#include "tests/support/fatal_error.h"

namespace {

material_c Material(int32_t flags, float diffusion = 1.0f) {
  material_c material;
  material.color.Set(1, 1, 1);
  material.diffusion = diffusion;
  material.flags = flags;
  return material;
}

const int32_t SMOOTH = material_c::MATERIAL_SMOOTHING;
const int32_t DOUBLE = material_c::MATERIAL_DOUBLE_SIDED;

TEST(Mesh, OrientPutsTheLongestEdgeFirstAndKeepsTheWinding) {
  struct {
    const char *name;
    std::vector<vec3_c> corners, oriented;
  } cases[] = {
      // |c0c1| = 1, |c1c2| = sqrt 5, |c2c0| = 2: (c1, c2, c0)
      {"longest from corner 1 to 2",
       {vec3_c(0, 0, 0), vec3_c(1, 0, 0), vec3_c(0, 2, 0)},
       {vec3_c(1, 0, 0), vec3_c(0, 2, 0), vec3_c(0, 0, 0)}},
      // |c0c1| = sqrt 2, |c1c2| = sqrt 5, |c2c0| = 3: (c2, c0, c1)
      {"longest from corner 2 to 0",
       {vec3_c(0, 0, 0), vec3_c(1, 1, 0), vec3_c(3, 0, 0)},
       {vec3_c(3, 0, 0), vec3_c(0, 0, 0), vec3_c(1, 1, 0)}},
      // |c0c1| = 3, |c1c2| = sqrt 5, |c2c0| = sqrt 2
      {"longest already first",
       {vec3_c(0, 0, 0), vec3_c(3, 0, 0), vec3_c(1, 1, 0)},
       {vec3_c(0, 0, 0), vec3_c(3, 0, 0), vec3_c(1, 1, 0)}},
      // |c1c2| = |c2c0| = sqrt 26 > 2: c2c0 is not longer than both, c1c2 is longer than c0c1.
      {"tie between the two later edges",
       {vec3_c(-1, 0, 0), vec3_c(1, 0, 0), vec3_c(0, 5, 0)},
       {vec3_c(1, 0, 0), vec3_c(0, 5, 0), vec3_c(-1, 0, 0)}},
      {"equilateral",
       {vec3_c(0, 0, 0), vec3_c(2, 0, 0), vec3_c(1, 1.7320508f, 0)},
       {vec3_c(0, 0, 0), vec3_c(2, 0, 0), vec3_c(1, 1.7320508f, 0)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t flags : {0, SMOOTH}) {
      SCOPED_TRACE(flags ? "smoothed: Finish leaves it" : "flat: Finish orients it");
      auto mesh = TriangleMesh("Tri", c.corners, {{0, 1, 2}}, Material(flags));
      const mesh_c::triangle_c &triangle = mesh->elements.Head()->AsTriMesh()->triangles[0];
      for (int32_t i = 0; i < 3; i++) {
        const vec3_c &expected = flags ? c.corners[i] : c.oriented[i];
        ExpectNear(triangle.corners[i].point->position, expected.x, expected.y, expected.z, 0);
      }
      // Texture coordinates travel with their corners: u was the corner's first place.
      for (int32_t i = 0; i < 3; i++) {
        const vec3_c &position = triangle.corners[i].point->position;
        int32_t first_place = 0;
        while (Dot(vec3_c(position).Sub(c.corners[first_place]),
                   vec3_c(position).Sub(c.corners[first_place])) != 0.0f)
          first_place++;
        EXPECT_EQ(triangle.corners[i].u, float(first_place)) << i;
      }
    }
  }
}

// A cube from (-1, -1, -1) to (1, 1, 1), point i at x = bit 0, y = bit 1, z = bit 2 of i, its
// faces turned outward. Each face is split along the diagonal through its two corners with an
// even number of bits set (the edges of a tetrahedron inside the cube), so each corner counts
// either both triangles of all three of its faces or one triangle of each: every face weighs the
// same at every corner.
std::unique_ptr<mesh_c> Cube(const material_c &material) {
  std::vector<vec3_c> points;
  for (int32_t i = 0; i < 8; i++)
    points.push_back(vec3_c(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
  std::vector<std::array<int32_t, 3>> triangles;
  for (int32_t axis = 0; axis < 3; axis++)
    for (int32_t side = 0; side < 2; side++) {
      // The face's corners in turn about the axis: (b, c) = (0, 0), (1, 0), (1, 1), (0, 1) along
      // the next two axes, reversed on the negative side so that the face turns outward.
      const int32_t b = 1 << ((axis + 1) % 3), c = 1 << ((axis + 2) % 3), a = side << axis;
      int32_t q[4] = {a, a | b, a | b | c, a | c};
      if (!side)
        std::swap(q[1], q[3]);
      const bool even = std::bitset<3>(q[0]).count() % 2 == 0;
      const int32_t d = even ? 0 : 1; // the corner the diagonal starts from
      triangles.push_back({q[d], q[d + 1], q[d + 2]});
      triangles.push_back({q[d], q[d + 2], q[(d + 3) % 4]});
    }
  auto mesh = std::make_unique<mesh_c>("Cube");
  SetPoints(*mesh, points);
  AddTriangles(*mesh, "Cube", material, 0, 8, triangles)->ComputeNormals();
  return mesh;
}

// A map that is only there: no cache entry behind it.
class fake_map_c : public map_c {
public:
  map_c *Clone() const override { return new fake_map_c; }
  renderer_c::texture_c *GetTexture() const override { return nullptr; }
  bool HasAlpha() const override { return false; }
};

TEST(Mesh, SmoothCubeCornerNormalsRunAlongTheDiagonals) {
  const float k = 0.57735027f; // 1 / sqrt 3
  for (int32_t flags : {SMOOTH, 0}) {
    SCOPED_TRACE(flags ? "smoothed" : "reflection map");
    // A reflection map needs point normals too.
    material_c material = Material(flags);
    if (!flags)
      material.reflection_map.reset(new fake_map_c);
    auto mesh = Cube(material);
    for (int32_t i = 0; i < 8; i++) {
      SCOPED_TRACE(i);
      const vec3_c &p = mesh->points[i].position;
      ExpectNear(mesh->points[i].normal, p.x * k, p.y * k, p.z * k, 1e-4f);
    }
    const mesh_c::tri_mesh_c *element = mesh->elements.Head()->AsTriMesh();
    for (int32_t t = 0; t < 12; t++) {
      // Unit face normals along the axes, pointing away from the centre.
      const vec3_c &n = element->triangles[t].normal;
      EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0f, 1e-4f);
      EXPECT_GT(Dot(n, element->triangles[t].corners[0].point->position), 0.0f);
    }
  }
}

TEST(Mesh, FlatElementsLeaveThePointNormalsAlone) {
  auto mesh = std::make_unique<mesh_c>("Flat");
  SetPoints(*mesh, {vec3_c(0, 0, 0), vec3_c(1, 0, 0), vec3_c(0, 1, 0)});
  for (int32_t i = 0; i < 3; i++)
    mesh->points[i].normal.Set(7, 7, 7);
  auto *element = AddTriangles(*mesh, "Flat", Material(0), 0, 3, {{0, 1, 2}});
  element->ComputeNormals();
  // (1, 0, 0) x (0, 1, 0) = (0, 0, 1)
  ExpectNear(element->triangles[0].normal, 0, 0, 1, 1e-4f);
  for (int32_t i = 0; i < 3; i++)
    ExpectNear(mesh->points[i].normal, 7, 7, 7, 0);
}

TEST(Mesh, ElementsNeverShareNormals) {
  // Two smoothed elements over their own points at the same places: a triangle facing +z and
  // one facing +x along the same edge.
  auto mesh = std::make_unique<mesh_c>("Two");
  SetPoints(*mesh, {vec3_c(0, 0, 0), vec3_c(0, 1, 0), vec3_c(-1, 0, 0), //
                    vec3_c(0, 0, 0), vec3_c(0, 1, 0), vec3_c(0, 0, 1)});
  // (0, 1, 0) x (-1, 0, 0) = (0, 0, 1); (0, 1, 0) x (0, 0, 1) = (1, 0, 0)
  auto *first = AddTriangles(*mesh, "First", Material(SMOOTH), 0, 3, {{0, 1, 2}});
  auto *second = AddTriangles(*mesh, "Second", Material(SMOOTH), 3, 3, {{3, 4, 5}});
  first->ComputeNormals();
  second->ComputeNormals();
  for (int32_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    ExpectNear(mesh->points[i].normal, 0, 0, 1, 1e-4f);
    ExpectNear(mesh->points[3 + i].normal, 1, 0, 0, 1e-4f);
  }
  first->ComputeNormals();
  ExpectNear(mesh->points[3].normal, 1, 0, 0, 1e-4f);
}

TEST(Mesh, WireMeshNormals) {
  // Line normals: the normalised midpoint, (1, 1, 0) / sqrt 2. Smoothed point normals: the
  // normalised positions, (1, 0, 0) and (1, 2, 0) / sqrt 5.
  for (int32_t flags : {0, SMOOTH}) {
    SCOPED_TRACE(flags ? "smoothed" : "flat");
    auto mesh = std::make_unique<mesh_c>("Wire");
    SetPoints(*mesh, {vec3_c(1, 0, 0), vec3_c(1, 2, 0)});
    mesh->points[0].normal.Set(7, 7, 7);
    mesh->points[1].normal.Set(7, 7, 7);
    auto *wire = AddLines(*mesh, "Wire", Material(flags), 0, 2, {{0, 1}});
    wire->ComputeNormals();
    ExpectNear(wire->lines[0].normal, 0.70710678f, 0.70710678f, 0, 1e-4f);
    if (flags) {
      ExpectNear(mesh->points[0].normal, 1, 0, 0, 1e-4f);
      ExpectNear(mesh->points[1].normal, 0.4472136f, 0.8944272f, 0, 1e-4f);
    } else {
      ExpectNear(mesh->points[0].normal, 7, 7, 7, 0);
    }
    EXPECT_EQ(wire->AsWireMesh(), wire);
    EXPECT_EQ(wire->AsTriMesh(), nullptr);
    EXPECT_EQ(wire->Cull(nullptr, 1), 1);
  }
}

// Two triangles over their own points in the plane z = 0: the first faces -z (toward an eye at
// z = -10), the second faces +z. The eye is set directly in the mesh's space.
class elements_f : public ::testing::Test {
protected:
  std::unique_ptr<mesh_c> TwoFaces(int32_t flags, float diffusion = 1.0f,
                                   float specularity = 0.0f) {
    auto mesh = std::make_unique<mesh_c>("Faces");
    // (c1 - c0) x (c2 - c0) = (2, 2, 0) x (2, 0, 0) = (0, 0, -4) for the first; the second is
    // the same triangle wound the other way.
    SetPoints(*mesh, {vec3_c(-1, -1, 0), vec3_c(1, 1, 0), vec3_c(1, -1, 0), //
                      vec3_c(-1, -1, 0), vec3_c(1, -1, 0), vec3_c(1, 1, 0)});
    material_c material = Material(flags, diffusion);
    material.specularity = specularity;
    element = AddTriangles(*mesh, "Faces", material, 0, 6, {{0, 1, 2}, {3, 4, 5}});
    element->ComputeNormals();
    for (int32_t i = 0; i < 6; i++)
      mesh->points[i].lit.diffuse.Set(9, 9, 9);
    for (int32_t t = 0; t < 2; t++)
      element->triangles[t].lit.diffuse.Set(9, 9, 9);
    return mesh;
  }
  void SetUp() override {
    camera.eye_position.Set(0, 0, -10);
    // A distant light from the eye's side: lights the first face with q = 1, the second only
    // when double-sided.
    auto *light = new light_c("Sun");
    light->flags = light_c::LIGHT_DISTANT;
    light->color.Set(1, 1, 1);
    light->intensity = 1.0f;
    scene.lights.Append(light);
    light->Update(nullptr);
    light->ToObjectSpace(mat34_c(), mat34_c());
  }
  bool Lit(const vec3_c &color) { return color.x != 9.0f; }

  camera_c camera{"Camera"};
  scene_c scene{"Scene"};
  mesh_c::tri_mesh_c *element = nullptr;
};

TEST_F(elements_f, CullSplitsIntoFrontAndBackListsAndStampsFacingPoints) {
  for (int32_t flags : {0, DOUBLE}) {
    SCOPED_TRACE(flags ? "double-sided" : "single-sided");
    auto mesh = TwoFaces(flags);
    for (int32_t i = 0; i < 6; i++)
      mesh->points[i].pass = 3;
    EXPECT_EQ(element->Cull(&camera, 7), flags ? 2 : 1);
    ASSERT_EQ(element->front_count, 1);
    EXPECT_EQ(element->front[0], &element->triangles[0]);
    if (flags) {
      ASSERT_EQ(element->back_count, 1);
      EXPECT_EQ(element->back[0], &element->triangles[1]);
    } else {
      for (int32_t i = 0; i < 6; i++)
        EXPECT_EQ(mesh->points[i].pass, i < 3 ? 7 : 3) << i;
    }
  }
  // An eye in the plane of both triangles sees neither: (corner 0 - eye) . normal is 0.
  auto mesh = TwoFaces(0);
  camera.eye_position.Set(-10, -1, 0);
  EXPECT_EQ(element->Cull(&camera, 8), 0);
  EXPECT_EQ(element->front_count, 0);
}

TEST_F(elements_f, LightWritesWhatThisPassDraws) {
  struct {
    const char *name;
    int32_t flags;
    float diffusion, specularity;
    bool points[2], triangles[2]; // which face's points, which triangles get a colour
  } cases[] = {
      {"flat", 0, 1.0f, 0.0f, {false, false}, {true, false}},
      {"flat, double-sided", DOUBLE, 1.0f, 0.0f, {false, false}, {true, true}},
      {"smoothed: the stamped points", SMOOTH, 1.0f, 0.0f, {true, false}, {false, false}},
      {"smoothed, double-sided: every point",
       SMOOTH | DOUBLE,
       1.0f,
       0.0f,
       {true, true},
       {false, false}},
      {"specular only", 0, 0.0f, 1.0f, {false, false}, {true, false}},
      {"neither diffuse nor specular", SMOOTH | DOUBLE, 0.0f, 0.0f, {false, false}, {false, false}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = TwoFaces(c.flags, c.diffusion, c.specularity);
    element->Cull(&camera, 11);
    element->Light(&scene, &camera, 11, 0.0f);
    for (int32_t i = 0; i < 6; i++)
      EXPECT_EQ(Lit(mesh->points[i].lit.diffuse), c.points[i / 3]) << "point " << i;
    for (int32_t t = 0; t < 2; t++)
      EXPECT_EQ(Lit(element->triangles[t].lit.diffuse), c.triangles[t]) << "triangle " << t;
  }
  // The flat sample is the middle of the longest edge, (0, 0, 0), lit head-on: q = 1.
  auto mesh = TwoFaces(0);
  element->Cull(&camera, 12);
  element->Light(&scene, &camera, 12, 0.0f);
  ExpectNear(element->triangles[0].lit.diffuse, 1, 1, 1, 1e-4f);
}

TEST(Mesh, WireLightingLightsLinesOrPoints) {
  scene_c scene("Scene");
  auto *light = new light_c("Sun");
  light->flags = light_c::LIGHT_DISTANT;
  light->color.Set(1, 1, 1);
  light->intensity = 1.0f;
  light->pitch = kPi / 2; // shining along -y: L = (0, 1, 0)
  scene.lights.Append(light);
  light->Update(nullptr);
  light->ToObjectSpace(mat34_c(), mat34_c());
  camera_c camera("Camera");
  // The line's normal is (0, 1, 0); the points at (-1, 1, 0) and (1, 1, 0) have the radial
  // normals (-1, 1, 0) / sqrt 2 and (1, 1, 0) / sqrt 2.
  for (int32_t flags : {0, SMOOTH}) {
    SCOPED_TRACE(flags ? "smoothed" : "flat");
    auto mesh = std::make_unique<mesh_c>("Wire");
    SetPoints(*mesh, {vec3_c(-1, 1, 0), vec3_c(1, 1, 0)});
    auto *wire = AddLines(*mesh, "Wire", Material(flags, 0.5f), 0, 2, {{0, 1}});
    wire->ComputeNormals();
    for (int32_t i = 0; i < 2; i++)
      mesh->points[i].lit.diffuse.Set(9, 9, 9);
    wire->lines[0].lit.diffuse.Set(9, 9, 9);
    wire->Light(&scene, &camera, 1, 0.0f);
    if (flags) {
      // q = 1 / sqrt 2, times 0.5
      ExpectNear(mesh->points[0].lit.diffuse, 0.35355339f, 0.35355339f, 0.35355339f, 1e-4f);
      ExpectNear(mesh->points[1].lit.diffuse, 0.35355339f, 0.35355339f, 0.35355339f, 1e-4f);
      ExpectNear(wire->lines[0].lit.diffuse, 9, 9, 9, 0);
    } else {
      ExpectNear(wire->lines[0].lit.diffuse, 0.5f, 0.5f, 0.5f, 1e-4f);
      ExpectNear(mesh->points[0].lit.diffuse, 9, 9, 9, 0);
    }
  }
}

TEST(Mesh, BoundingBoxAroundThePointsOrEmptyAtTheOrigin) {
  auto mesh =
      TriangleMesh("Box", {vec3_c(-1, 2, 3), vec3_c(4, -5, 6), vec3_c(0, 0, -7)}, {{0, 1, 2}});
  ExpectNear(mesh->GetMinCorner(), -1, -5, -7, 0);
  ExpectNear(mesh->GetMaxCorner(), 4, 2, 6, 0);
  ExpectNear(mesh->corners[1], 4, -5, -7, 0);

  mesh_c empty("Empty");
  empty.Set(vec3_c(1, 1, 1), vec3_c(2, 2, 2));
  empty.Finish();
  EXPECT_EQ(empty.CountPoints(), 0);
  for (const vec3_c &corner : empty.corners)
    ExpectNear(corner, 0, 0, 0, 0);
}

// A mesh drawn through a headless renderer by a camera at the origin looking along +z.
class draw_f : public ::testing::Test {
protected:
  void SetUp() override { LookAlongZ(camera); }
  void Draw(mesh_c &mesh) {
    mesh.Update(nullptr);
    mesh.Draw(&renderer, &scene, &camera, 0);
  }
  // One flat triangle facing -z in its own space, its longest edge through the origin, lit.
  std::unique_ptr<mesh_c> Facing(const vec3_c &position, const material_c &material = Material(0)) {
    auto mesh = TriangleMesh("Facing", {vec3_c(-1, -1, 0), vec3_c(1, 1, 0), vec3_c(1, -1, 0)},
                             {{0, 1, 2}}, material);
    mesh->position = position;
    return mesh;
  }

  headless_renderer_c renderer;
  scene_c scene{"Scene"};
  camera_c camera{"Camera"};
};

TEST_F(draw_f, OnlyVisibleFacingMeshesReachTheRenderer) {
  struct {
    const char *name;
    std::function<std::unique_ptr<mesh_c>()> make;
    int32_t queued;
  } cases[] = {
      {"in front", [&] { return Facing(vec3_c(0, 0, 5)); }, 1},
      {"dissolve 1",
       [&] {
         auto mesh = Facing(vec3_c(0, 0, 5));
         mesh->dissolve = 1.0f;
         return mesh;
       },
       0},
      {"dissolve above 1",
       [&] {
         auto mesh = Facing(vec3_c(0, 0, 5));
         mesh->dissolve = 1.5f;
         return mesh;
       },
       0},
      {"invisible",
       [&] {
         auto mesh = Facing(vec3_c(0, 0, 5));
         mesh->item_flags &= uint16_t(~object_c::ITEM_VISIBLE);
         return mesh;
       },
       0},
      {"behind the camera", [&] { return Facing(vec3_c(0, 0, -5)); }, 0},
      // z = 0.25 is nearer than the near plane at 0.5.
      {"before the near plane", [&] { return Facing(vec3_c(0, 0, 0.25f)); }, 0},
      {"off to the side", [&] { return Facing(vec3_c(50, 0, 5)); }, 0},
      {"turned away",
       [&] {
         auto mesh = Facing(vec3_c(0, 0, 5));
         mesh->heading = kPi;
         return mesh;
       },
       0},
      {"turned away but double-sided",
       [&] {
         auto mesh = Facing(vec3_c(0, 0, 5), Material(DOUBLE));
         mesh->heading = kPi;
         return mesh;
       },
       1},
      {"without points",
       [] {
         // An empty box at its place in front of the camera, but nothing to cull.
         auto mesh = std::make_unique<mesh_c>("Empty");
         mesh->Finish();
         mesh->position.Set(0, 0, 5);
         return mesh;
       },
       0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = c.make();
    mesh_c::tri_mesh_c *element =
        mesh->elements.Head() ? mesh->elements.Head()->AsTriMesh() : nullptr;
    if (element) {
      element->front_count = -1;
      element->triangles[0].lit.diffuse.Set(9, 9, 9);
    }
    Draw(*mesh);
    EXPECT_EQ(renderer.GetMeshCount(), c.queued);
    // What is drawn is lit; a hidden or dissolved mesh is neither culled nor lit.
    if (element && c.queued) {
      EXPECT_NE(element->triangles[0].lit.diffuse.x, 9.0f);
    }
    if (element && (mesh->dissolve >= 1.0f || !(mesh->item_flags & object_c::ITEM_VISIBLE))) {
      EXPECT_EQ(element->front_count, -1);
      EXPECT_EQ(element->triangles[0].lit.diffuse.x, 9.0f);
    }
    renderer.Flush();
  }
}

TEST_F(draw_f, LightsAndEyeAreBroughtIntoTheMeshSpace) {
  // The mesh at (0, 0, 5) turned half round: its local normal (0, 0, 1) faces the camera, and
  // world (x, y, z) is local (-x, y, 5 - z). The flat sample is the local origin.
  struct {
    const char *name;
    int32_t flags;
    vec3_c position;
    float range;
    float expected;
  } cases[] = {
      // World direction +z is local -z: L = (0, 0, 1) = n. Left in world space, L would be -n.
      {"distant", light_c::LIGHT_DISTANT, vec3_c(0, 0, -5), 0.0f, 1.0f},
      // World (0, 0, -5) is local (0, 0, 10): k = 1 - 10 / 20. Left in world space, k would be
      // 1 - 5 / 20.
      {"point with falloff", light_c::LIGHT_POINT | light_c::LIGHT_FALLOFF, vec3_c(0, 0, -5), 20.0f,
       0.5f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    scene.lights.DeleteAll();
    auto *light = new light_c("Lamp");
    light->flags = c.flags;
    light->position = c.position;
    light->range = c.range;
    light->color.Set(1, 1, 1);
    light->intensity = 1.0f;
    light->Update(nullptr);
    scene.lights.Append(light);
    auto mesh = TriangleMesh("Turned", {vec3_c(1, 1, 0), vec3_c(-1, -1, 0), vec3_c(1, -1, 0)},
                             {{0, 1, 2}}, Material(0));
    mesh->position.Set(0, 0, 5);
    mesh->heading = kPi;
    Draw(*mesh);
    ASSERT_EQ(renderer.GetMeshCount(), 1);
    ExpectNear(camera.eye_position, 0, 0, 5, 1e-5f);
    const vec3_c &lit = mesh->elements.Head()->AsTriMesh()->triangles[0].lit.diffuse;
    ExpectNear(lit, c.expected, c.expected, c.expected, 1e-4f);
    renderer.Flush();
  }
  // An unlit mesh is drawn without lighting.
  auto mesh = Facing(vec3_c(0, 0, 5));
  mesh->item_flags &= uint16_t(~object_c::ITEM_LIT);
  mesh->elements.Head()->AsTriMesh()->triangles[0].lit.diffuse.Set(9, 9, 9);
  Draw(*mesh);
  EXPECT_EQ(renderer.GetMeshCount(), 1);
  ExpectNear(mesh->elements.Head()->AsTriMesh()->triangles[0].lit.diffuse, 9, 9, 9, 0);
}

TEST_F(draw_f, MorphPlacesPointsBetweenBaseAndTargetOncePerAmount) {
  // The base triangle faces -z at z = 0; the target is the same triangle three units further
  // and twice as large.
  auto mesh = Facing(vec3_c(0, 0, 5));
  auto target =
      TriangleMesh("Target", {vec3_c(-2, -2, 3), vec3_c(2, 2, 3), vec3_c(2, -2, 3)}, {{0, 1, 2}});
  mesh->SetMorphTarget(target.get());
  EXPECT_EQ(mesh->GetDependency(), target.get());
  EXPECT_EQ(mesh->applied_morph, 0.0f);

  mesh->morph_amount = 0.5f;
  Draw(*mesh);
  // Halfway: (-1.5, -1.5, 1.5), (1.5, 1.5, 1.5), (1.5, -1.5, 1.5)
  ExpectNear(mesh->points[0].position, -1.5f, -1.5f, 1.5f, 1e-6f);
  ExpectNear(mesh->points[1].position, 1.5f, 1.5f, 1.5f, 1e-6f);
  ExpectNear(mesh->points[2].position, 1.5f, -1.5f, 1.5f, 1e-6f);
  EXPECT_EQ(mesh->applied_morph, 0.5f);
  // The box follows the visible mesh.
  ExpectNear(mesh->GetMinCorner(), -1.5f, -1.5f, 1.5f, 1e-6f);
  ExpectNear(mesh->GetMaxCorner(), 1.5f, 1.5f, 1.5f, 1e-6f);

  // The same amount again computes nothing: a changed base point is not applied.
  mesh->morph_base[0].position.Set(-11, -11, 0);
  Draw(*mesh);
  ExpectNear(mesh->points[0].position, -1.5f, -1.5f, 1.5f, 1e-6f);

  // A new amount is applied from the base: 0.75 x -11 + 0.25 x -2 = -8.75; 0.25 x 3 = 0.75.
  mesh->morph_amount = 0.25f;
  Draw(*mesh);
  ExpectNear(mesh->points[0].position, -8.75f, -8.75f, 0.75f, 1e-6f);
  ExpectNear(mesh->GetMinCorner(), -8.75f, -8.75f, 0.75f, 1e-6f);
}

TEST_F(draw_f, MorphOfAHiddenMeshMovesThePointsOnly) {
  auto mesh = Facing(vec3_c(0, 0, 5));
  auto target =
      TriangleMesh("Target", {vec3_c(-2, -2, 3), vec3_c(2, 2, 3), vec3_c(2, -2, 3)}, {{0, 1, 2}});
  mesh->SetMorphTarget(target.get());
  mesh->item_flags &= uint16_t(~object_c::ITEM_VISIBLE);
  mesh->morph_amount = 1.0f;
  Draw(*mesh);
  ExpectNear(mesh->points[0].position, -2, -2, 3, 0);
  // No new box, no new normals, nothing queued.
  ExpectNear(mesh->GetMinCorner(), -1, -1, 0, 0);
  EXPECT_EQ(renderer.GetMeshCount(), 0);
}

TEST(Mesh, MorphTargetMustBeAMeshOfAsManyPoints) {
  auto mesh =
      TriangleMesh("Morph", {vec3_c(0, 0, 0), vec3_c(1, 0, 0), vec3_c(0, 1, 0)}, {{0, 1, 2}});
  object_c null_object("Null");
  auto four =
      TriangleMesh("Four", {vec3_c(0, 0, 0), vec3_c(1, 0, 0), vec3_c(0, 1, 0), vec3_c(1, 1, 0)},
                   {{0, 1, 2}, {1, 3, 2}});
  struct {
    const char *name;
    object_c *target;
  } cases[] = {{"not a mesh", &null_object}, {"another point count", four.get()}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FatalErrorOf([&] { mesh->SetMorphTarget(c.target); }),
              "K7R|Morph|Inconsistent metamorph target!");
  }
}

TEST(Mesh, ArraysNoMachineHoldsAreOutOfMemoryWithTheOwnersName) {
  // Two thousand million points, triangles or lines: far more than memory, so the allocation
  // itself fails.
  mesh_c mesh("Huge");
  mesh_c::tri_mesh_c triangles("Skin", material_c());
  mesh_c::wire_mesh_c lines("Cage", material_c());
  struct {
    const char *name;
    std::function<void()> allocate;
    const char *error;
  } cases[] = {
      {"points", [&] { mesh.AllocatePoints(INT32_MAX); }, "K7R|Huge|Out of memory!"},
      {"triangles", [&] { triangles.AllocateTriangles(INT32_MAX); }, "K7R|Skin|Out of memory!"},
      {"lines", [&] { lines.AllocateLines(INT32_MAX); }, "K7R|Cage|Out of memory!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FatalErrorOf(c.allocate), c.error);
  }
  // Nothing half-made is left behind.
  EXPECT_EQ(mesh.point_count, 0);
  EXPECT_EQ(triangles.triangle_count, 0);
  EXPECT_EQ(lines.line_count, 0);
}

TEST(Mesh, DumpDescribesTheMeshThenEachElement) {
  mesh_c mesh("Gem");
  SetPoints(mesh,
            {vec3_c(0, 0, 0), vec3_c(2, 0, 0), vec3_c(0, 1, 0), vec3_c(0, 0, -4), vec3_c(0, 0, 4)});
  material_c red = Material(0);
  red.color.Set(1, 0, 0);
  AddTriangles(mesh, "Red", red, 0, 3, {{0, 1, 2}})->ComputeNormals();
  material_c wire;
  wire.flags = material_c::MATERIAL_OUTLINE;
  AddLines(mesh, "Wire", wire, 3, 2, {{3, 4}})->ComputeNormals();
  mesh.position.Set(1, 2, 3);
  mesh.heading = kPi / 2;
  mesh.Finish();
  EXPECT_EQ(DumpOf(mesh), "MESH \"Gem\"\n"
                          "Position: 1 2 3\nDirection: 90\xC2\xB0, 0\xC2\xB0, 0\xC2\xB0\n"
                          "Minimum Corner: 0 0 -4\nMaximum Corner: 2 1 4\nCenter: 1 0.5 0\n"
                          "Extent: 2x1x8\n"
                          "Points: 5\nFaces: 2\nMaterials: 2\n"
                          "\nTRI-MESH MATERIAL \"Red\"\nColor: 0xff0000\nDiffusion: 1\n"
                          "Specularity: 0\nPoints: 3\nTriangles: 1\n"
                          "\nWIRE MESH MATERIAL \"Wire\"\nOutline\nColor: 0x000000\n"
                          "Diffusion: 0\nSpecularity: 0\nLine Thickness: 1\nPoints: 2\nLines: 1\n");
}

} // namespace
