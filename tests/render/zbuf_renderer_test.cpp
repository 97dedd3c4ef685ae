/*
 * Tests the z-buffer renderer's queueing and drawing order through a subclass that logs each draw
 * call instead of drawing. The fixture builds meshes and sprites placed along the camera's depth
 * axis, with element lists split into front and back triangles, and queues them by AddVisibleMesh
 * and AddVisibleSprite; Flush then sorts the queues, calls BeginScene with planes worked out from
 * the queued depths, and draws, and the tests compare the log with the expected sequence.
 * Free-standing tests cover DepthSort's bucketing, table limits, screen size, viewport fractions
 * and configuration defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_textures.h"
#include "render/zbuf_renderer.h"
#include "scene/camera.h"
#include "scene/mesh.h"
#include "scene/sprite.h"
#include "tests/support/fatal_error.h"

namespace {

// The largest finite float; with nothing queued the nearest depth reads as it and the farthest as
// its negative, so the first depth queued replaces both.
constexpr float MAX_DEPTH = 3.4028235e38f;

using log_t = std::vector<std::string>;

// A renderer that notes the viewport and planes it is given and logs what Flush asks it to draw:
// "BeginObject <mesh>", "DrawTriangles <element> front|back <count>", "DrawLines <element>
// <count>", "DrawSprite <sprite>", "DrawBox <mesh> <grey>" and so on.
class test_renderer_c : public zbuf_renderer_c {
public:
  void SetRenderViewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
    viewports.push_back({x, y, w, h});
  }
  void Blank(const vec3_c &) override {}
  void ClearDepth() override {}
  void ClearScreen(const vec3_c &) override {}
  // Ending a frame runs the same Flush the tests call directly.
  void EndFrame() override { Flush(); }
  // These tests make no textures through the caches.
  texture_c *CreateTexture(const ifsfile_c &, const char *, bool, bool, bool, bool) override {
    return nullptr;
  }
  texture_c *CreateSpecularMapTexture(float) override { return nullptr; }
  texture_c *CreateFlareTexture(const flare_params_c &) override { return nullptr; }
  // One entry per pass that sets up a scene, so a test can count the passes as well as read their
  // planes.
  void BeginScene(float near_plane, float far_plane) override {
    planes.push_back({near_plane, far_plane});
    log.push_back("BeginScene");
  }
  // Kept for DrawTriangles and DrawLines, which only receive lists and have to find the element
  // they came from in this mesh.
  void BeginObject(mesh_c *mesh) override {
    current = mesh;
    log.push_back(std::string("BeginObject ") + mesh->GetName());
  }
  void DrawTriangles(mesh_c::triangle_c *const *triangles, int32_t count,
                     const material_c &material) override {
    // Takes the first triangle element of the current mesh using this same material object, then
    // tells front from back by which of its lists was passed.
    for (mesh_c::element_c *e = current->elements.Head(); e; e = e->Next()) {
      mesh_c::tri_mesh_c *tri = e->AsTriMesh();
      if (!tri || &tri->material != &material)
        continue;
      // Empty elements never reach this point; a zero-count list is not drawn at all, which is why
      // "near empty" is absent from the expected log.
      const char *list = triangles == tri->front.get()  ? " front "
                         : triangles == tri->back.get() ? " back "
                                                        : " elsewhere ";
      log.push_back("DrawTriangles " + std::string(e->GetName()) + list + std::to_string(count));
      return;
    }
    log.push_back("DrawTriangles of no element of " + std::string(current->GetName()));
  }
  void DrawLines(const mesh_c::line_c *lines, int32_t count, const material_c &) override {
    for (mesh_c::element_c *e = current->elements.Head(); e; e = e->Next())
      if (e->AsWireMesh() && e->AsWireMesh()->lines.get() == lines)
        log.push_back("DrawLines " + std::string(e->GetName()) + " " + std::to_string(count));
  }
  void BeginSprites() override { log.push_back("BeginSprites"); }
  void DrawSprite(sprite_c *sprite) override {
    log.push_back(std::string("DrawSprite ") + sprite->GetName());
  }
  void BeginBoxes() override { log.push_back("BeginBoxes"); }
  void DrawBox(const vec3_c *corners, const mat34_c &transform, const vec3_c &color) override {
    // A box is logged only when its corners and matrix are the very arrays of a registered mesh,
    // proving Flush passes each mesh's own data.
    for (mesh_c *mesh : meshes)
      if (corners == mesh->corners && &transform == &mesh->object_to_clip)
        log.push_back(std::string("DrawBox ") + mesh->GetName() + Color(color));
  }
  void DrawRectBox(const vec3_c *corners, const mat34_c &transform, const vec3_c &color) override {
    for (sprite_c *sprite : sprites)
      if (corners == sprite->corners && &transform == &sprite->camera_facing)
        log.push_back(std::string("DrawRectBox ") + sprite->GetName() + Color(color));
  }
  using zbuf_renderer_c::SortMeshes;
  using zbuf_renderer_c::SortSprites;

  std::vector<std::vector<int32_t>> viewports;
  std::vector<std::pair<float, float>> planes;
  log_t log;
  // The items a box may belong to.
  std::vector<mesh_c *> meshes;
  std::vector<sprite_c *> sprites;

private:
  static std::string Color(const vec3_c &c) {
    // to_string gives six decimals; the first four characters keep "0.75" from "0.750000" and
    // "0.00" from "0.000000".
    return " " + std::to_string(c.x).substr(0, 4) + " " + std::to_string(c.y).substr(0, 4) + " " +
           std::to_string(c.z).substr(0, 4);
  }
  mesh_c *current = nullptr;
};

// How an element's triangles are split between its lists this frame.
struct element_spec_c {
  const char *name;
  // For a triangle element the first front entries of its triangle array go to the front list and
  // the rest to the back list.
  int32_t front, back; // triangles in each list; a wire element when both are -1
  material_c *material;
};

class zbuf_f : public ::testing::Test {
protected:
  // Apart from opaque, each material has one property that sends its elements to the transparent
  // pass: transparency, the additive flag, or a colour map over a texture that has alpha.
  zbuf_f() : alpha_texture("alpha", true) {
    transparent.transparency = 0.5f;
    additive.flags = material_c::MATERIAL_ADDITIVE;
    alpha_mapped.color_map.reset(new fake_map_c(&alpha_texture));
  }
  // Only the camera is given; Mesh and Sprite read its view_projection to carry their boxes into
  // camera space.
  void SetUp() override { renderer.SetScene(nullptr, &camera, nullptr); }

  // A mesh at depth z whose box reaches from z + z0 to z + z1, carried into camera space as the
  // mesh's own draw does, with the elements given. Meshes are named "0", "1", ... unless named.
  mesh_c *Mesh(float z, float z0 = 0.0f, float z1 = 0.0f,
               const std::vector<element_spec_c> &elements = {}, const char *name = nullptr) {
    meshes.emplace_back(new mesh_c(name ? name : NextName().c_str()));
    mesh_c *mesh = meshes.back().get();
    mesh->position.Set(0.0f, 0.0f, z);
    mesh->Update(nullptr);
    // The box spans x and y from -1 to 1 and z from z0 to z1 around the mesh's place, so the
    // queued depths run from z + z0 to z + z1.
    mesh->Set(vec3_c(-1.0f, -1.0f, z0), vec3_c(1.0f, 1.0f, z1));
    mesh->world_matrix.Multiply(camera.view_projection, mesh->object_to_clip);
    // The corners are transformed with the same object_to_clip matrix that DrawBox later receives,
    // which is what the box check matches.
    mesh->Transform(mesh->object_to_clip);
    for (const element_spec_c &spec : elements)
      mesh->elements.Append(Element(spec));
    // Registered so that DrawBox can recognise this mesh's corners.
    renderer.meshes.push_back(mesh);
    return mesh;
  }
  std::vector<mesh_c *> Meshes(const std::vector<float> &depths) {
    std::vector<mesh_c *> made;
    for (float depth : depths)
      made.push_back(Mesh(depth));
    return made;
  }
  sprite_c *Sprite(float z, const char *name = nullptr) {
    sprites.emplace_back(new sprite_c(name ? name : NextName().c_str()));
    sprite_c *sprite = sprites.back().get();
    sprite->position.Set(0.0f, 0.0f, z);
    sprite->Update(nullptr);
    // Faced to the camera as the sprite's own draw does.
    mat34_c place;
    // Built as world matrix × camera rotation × translation to the world position ×
    // view_projection, the same product whose address DrawRectBox checks.
    sprite->camera_facing.SetProduct(sprite->world_matrix, camera.camera_rotation)
        .Multiply(place.SetTranslation(sprite->world_position))
        .Multiply(camera.view_projection);
    renderer.sprites.push_back(sprite);
    return sprite;
  }
  std::vector<sprite_c *> Sprites(const std::vector<float> &depths) {
    std::vector<sprite_c *> made;
    for (float depth : depths)
      made.push_back(Sprite(depth));
    return made;
  }
  template <class T> static std::string Names(T *const *sorted, size_t count) {
    std::string names;
    for (size_t i = 0; i < count; i++)
      names += std::string(i ? " " : "") + sorted[i]->GetName();
    return names;
  }
  // Swapping hands back the log and leaves the renderer's empty for the next case.
  log_t TakeLog() {
    log_t taken;
    taken.swap(renderer.log);
    return taken;
  }

  camera_c camera{"camera"};
  test_renderer_c renderer;
  material_c opaque, transparent, additive, alpha_mapped;
  recorded_texture_c alpha_texture;

private:
  // One counter serves meshes and sprites, so sprites made after three meshes are named "3", "4"
  // and "5".
  std::string NextName() { return std::to_string(names++); }
  mesh_c::element_c *Element(const element_spec_c &spec) {
    const material_c &material = spec.material ? *spec.material : opaque;
    // A wire element always gets 3 lines, which is the count "DrawLines far wire 3" expects.
    if (spec.front < 0) {
      auto *wire = new mesh_c::wire_mesh_c(spec.name, material);
      wire->AllocateLines(3);
      return wire;
    }
    auto *tri = new mesh_c::tri_mesh_c(spec.name, material);
    tri->AllocateTriangles(spec.front + spec.back);
    for (int32_t i = 0; i < spec.front; i++)
      tri->front[tri->front_count++] = &tri->triangles[i];
    for (int32_t i = 0; i < spec.back; i++)
      tri->back[tri->back_count++] = &tri->triangles[spec.front + i];
    return tri;
  }

  int names = 0;
  std::vector<std::unique_ptr<mesh_c>> meshes;
  std::vector<std::unique_ptr<sprite_c>> sprites;
};

TEST(DepthSort, QuantisesKeysToBucketsRoundingHalvesToEven) {
  // Over the range 0..1023 each key is its own bucket; 0.5 and 2.5 round down to even buckets,
  // so they share buckets with 0 and 2 and keep their order of addition there.
  int entries[] = {0, 1, 2, 3, 4, 5};
  const float keys[] = {1.0f, 0.5f, 2.5f, 2.0f, 0.0f, 1023.0f};
  int *in[6], *out[6];
  for (int i = 0; i < 6; i++)
    in[i] = &entries[i];
  // Scratch space for the per-bucket counts, supplied by the caller and filled by DepthSort.
  int32_t buckets[DEPTH_BUCKETS];
  auto order = [&](bool descending) {
    DepthSort(in, keys, 6, 0.0f, 1023.0f, descending, out, buckets);
    std::vector<int> result;
    for (int *entry : out)
      result.push_back(*entry);
    return result;
  };
  // Keys round to buckets 1, 0, 2, 2, 0 and 1023, so ascending gives bucket 0 as entries 1 then 4,
  // then 0, then 2 and 3, then 5.
  EXPECT_EQ(order(false), std::vector<int>({1, 4, 0, 2, 3, 5}));
  // Descending is the exact reverse of ascending, including within a bucket: 3 before 2 and 4
  // before 1.
  EXPECT_EQ(order(true), std::vector<int>({5, 3, 2, 0, 4, 1}));
}

TEST(DepthSort, KeysOutsideTheRangeStayInsideTheTable) {
  int entries[] = {0, 1, 2, 3};
  // A key below the range and a NaN key both land first, in their order of addition; the key above
  // the range lands last.
  const float keys[] = {5.0f, -1e30f, 1e30f, 0.0f / 0.0f};
  int *in[4] = {&entries[0], &entries[1], &entries[2], &entries[3]};
  int *out[4] = {};
  int32_t buckets[DEPTH_BUCKETS];
  DepthSort(in, keys, 4, 0.0f, 10.0f, false, out, buckets);
  EXPECT_EQ(*out[0], 1);
  EXPECT_EQ(*out[1], 3);
  EXPECT_EQ(*out[2], 0);
  EXPECT_EQ(*out[3], 2);
}

TEST_F(zbuf_f, MeshesSortNearToFarSpritesFarToNear) {
  for (mesh_c *mesh : Meshes({30.0f, 10.0f, 20.0f}))
    renderer.AddVisibleMesh(mesh);
  for (sprite_c *sprite : Sprites({30.0f, 10.0f, 20.0f}))
    renderer.AddVisibleSprite(sprite);
  // Meshes at 30, 10 and 20 are named 0, 1, 2; near to far gives 10, 20, 30, that is "1 2 0".
  EXPECT_EQ(Names(renderer.SortMeshes(), 3), "1 2 0");
  // Sprites 3, 4, 5 at 30, 10, 20 sorted far to near give 30, 20, 10: "3 5 4".
  EXPECT_EQ(Names(renderer.SortSprites(), 3), "3 5 4");
}

TEST_F(zbuf_f, EqualKeysKeepAdditionOrderForMeshesAndReverseItForSprites) {
  for (mesh_c *mesh : Meshes({7.0f, 7.0f, 7.0f, 7.0f}))
    renderer.AddVisibleMesh(mesh);
  EXPECT_EQ(Names(renderer.SortMeshes(), 4), "0 1 2 3");
  // Flush empties the mesh queue, and the sprites are named 4 to 7 because the counter went on
  // from the meshes.
  renderer.Flush();
  for (sprite_c *sprite : Sprites({7.0f, 7.0f, 7.0f, 7.0f}))
    renderer.AddVisibleSprite(sprite);
  EXPECT_EQ(Names(renderer.SortSprites(), 4), "7 6 5 4");
}

TEST_F(zbuf_f, The1025thEntryIsFatalAndNeverStored) {
  mesh_c *mesh = Mesh(5.0f, 0.0f, 0.0f, {}, "mesh");
  sprite_c *sprite = Sprite(5.0f, "sprite");
  struct {
    std::function<void()> add;
    // A pointer to the count getter of the table being filled, so both tables are checked by one
    // loop.
    int32_t (zbuf_renderer_c::*count)() const;
    const char *error;
  } tables[] = {
      {[&] { renderer.AddVisibleMesh(mesh); }, &zbuf_renderer_c::GetMeshCount,
       "K7R|mesh|Out of visible mesh table!"},
      {[&] { renderer.AddVisibleSprite(sprite); }, &zbuf_renderer_c::GetSpriteCount,
       "K7R|sprite|Out of visible sprite table!"},
  };
  for (const auto &table : tables) {
    SCOPED_TRACE(table.error);
    for (int i = 0; i < 1024; i++)
      table.add();
    // 1024 entries fit; the 1025th raises a fatal error naming the item, and the count shows it
    // was not stored.
    EXPECT_EQ(FatalErrorOf(table.add), table.error);
    EXPECT_EQ((renderer.*table.count)(), 1024);
  }
}

TEST_F(zbuf_f, PlanesFollowTheQueuedDepthsWithinTheClips) {
  struct {
    const char *what;
    float z, z0, z1;
    float near_clip, far_clip;
    float near_plane, far_plane;
  } cases[] = {
      {"from the extremes", 150.0f, -50.0f, 50.0f, 0.5f, 0.0f, 0.9f, 200.2f},
      {"raised to the near clip", 150.0f, -50.0f, 50.0f, 2.0f, 0.0f, 2.0f, 200.2f},
      {"box behind the camera", 10.0f, -20.0f, 40.0f, 0.5f, 0.0f, 0.5f, 50.05f},
      {"limited by the far clip", 150.0f, -50.0f, 50.0f, 0.5f, 150.0f, 0.9f, 150.0f},
      {"far clip beyond the geometry", 150.0f, -50.0f, 50.0f, 0.5f, 1000.0f, 0.9f, 200.2f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    mesh_c *mesh = Mesh(c.z, c.z0, c.z1);
    renderer.near_clip = c.near_clip;
    renderer.far_clip = c.far_clip;
    // The previous cases' planes are dropped so each case reads a single BeginScene.
    renderer.planes.clear();
    renderer.AddVisibleMesh(mesh);
    // The queue's extremes come straight from the box: z + z0 and z + z1.
    EXPECT_FLOAT_EQ(renderer.GetNearestDepth(), c.z + c.z0);
    EXPECT_FLOAT_EQ(renderer.GetFarthestDepth(), c.z + c.z1);
    renderer.Flush();
    ASSERT_EQ(renderer.planes.size(), 1u);
    // In these cases the near plane is 0.009 of the nearest depth but not below near_clip, and the
    // far plane is 1.001 of the farthest, capped by a far_clip above zero: 100 gives 0.9, with
    // clip 2 it gives 2, and a box starting at -10 gives the clip 0.5.
    EXPECT_FLOAT_EQ(renderer.planes[0].first, c.near_plane);
    EXPECT_FLOAT_EQ(renderer.planes[0].second, c.far_plane);
  }
}

TEST_F(zbuf_f, SpritesCountInThePlanesAndFlushEmptiesAndResets) {
  renderer.AddVisibleMesh(Mesh(100.0f, -10.0f, 10.0f));
  renderer.AddVisibleSprite(Sprite(400.0f));
  renderer.Flush();
  ASSERT_EQ(renderer.planes.size(), 1u);
  // The sprite at 400 sets the far plane at 400 × 1.001 = 400.4; the mesh's nearest depth 90 gives
  // 0.81.
  EXPECT_FLOAT_EQ(renderer.planes[0].first, 0.81f);
  EXPECT_FLOAT_EQ(renderer.planes[0].second, 400.4f);
  EXPECT_EQ(renderer.GetMeshCount(), 0);
  EXPECT_EQ(renderer.GetSpriteCount(), 0);
  EXPECT_EQ(renderer.GetNearestDepth(), MAX_DEPTH);
  EXPECT_EQ(renderer.GetFarthestDepth(), -MAX_DEPTH);

  // An empty pass sets up nothing.
  renderer.Flush();
  EXPECT_EQ(renderer.planes.size(), 1u);
}

TEST_F(zbuf_f, DepthsAreTakenInCameraSpace) {
  // With the camera at z = -50, a world z of 50 lies 100 ahead of it.
  camera.position.Set(0.0f, 0.0f, -50.0f);
  camera.Update();
  camera.Project(320.0f, 240.0f, 1.0f);
  // A mesh whose points reach from 10 before its place to 10 behind it, queued by its own draw.
  mesh_c mesh("mesh");
  mesh.position.Set(0.0f, 0.0f, 50.0f);
  mesh.Update(nullptr);
  mesh.AllocatePoints(3);
  mesh.points[0].position.Set(-1.0f, -1.0f, -10.0f);
  mesh.points[1].position.Set(0.0f, 1.0f, 0.0f);
  mesh.points[2].position.Set(1.0f, -1.0f, 10.0f);
  material_c double_sided;
  double_sided.flags = material_c::MATERIAL_DOUBLE_SIDED;
  auto *element = new mesh_c::tri_mesh_c("triangle", double_sided);
  mesh.elements.Append(element);
  element->first_point = mesh.points.get();
  element->point_count = 3;
  element->AllocateTriangles(1);
  for (int corner = 0; corner < 3; corner++)
    element->triangles[0].corners[corner].point = &mesh.points[corner];
  element->ComputeNormals();
  mesh.Finish();
  // The mesh's own Draw queues it; its points reach 10 before and behind its place, so the depths
  // run 90 to 110.
  mesh.Draw(&renderer, nullptr, &camera, 0);
  ASSERT_EQ(renderer.GetMeshCount(), 1);
  EXPECT_FLOAT_EQ(renderer.GetNearestDepth(), 90.0f);
  EXPECT_FLOAT_EQ(renderer.GetFarthestDepth(), 110.0f);
  // A sprite lies at the depth of its place.
  sprite_c *sprite = Sprite(55.0f);
  sprite->Draw(&renderer, nullptr, &camera, 0);
  ASSERT_EQ(renderer.GetSpriteCount(), 1);
  EXPECT_FLOAT_EQ(renderer.GetNearestDepth(), 90.0f);
  EXPECT_FLOAT_EQ(renderer.GetFarthestDepth(), 110.0f);
  // World z 70 is 120 ahead, beyond 110, so the farthest depth moves out.
  renderer.AddVisibleSprite(Sprite(70.0f));
  EXPECT_FLOAT_EQ(renderer.GetFarthestDepth(), 120.0f);
}

TEST_F(zbuf_f, FlushDrawsOpaqueElementsNearToFarThenTransparentOnesFarToNear) {
  struct {
    const char *what;
    std::function<void()> queue;
    log_t expected;
  } cases[] = {
      {"opaque elements front list first, transparent ones back list first",
       [&] {
         renderer.AddVisibleMesh(Mesh(30.0f, -1.0f, 1.0f,
                                      {{"far opaque", 2, 1, nullptr},
                                       {"far see-through", 1, 2, &transparent},
                                       {"far wire", -1, -1, nullptr}},
                                      "far"));
         renderer.AddVisibleMesh(Mesh(10.0f, -1.0f, 1.0f,
                                      {{"near additive", 3, 0, &additive},
                                       {"near opaque", 1, 0, nullptr},
                                       {"near empty", 0, 0, nullptr},
                                       {"near alpha map", 1, 1, &alpha_mapped}},
                                      "near"));
       },
       {"BeginScene", "BeginObject near", "DrawTriangles near opaque front 1", "BeginObject far",
        "DrawTriangles far opaque front 2", "DrawTriangles far opaque back 1",
        "DrawLines far wire 3", "BeginObject far", "DrawTriangles far see-through back 2",
        "DrawTriangles far see-through front 1", "BeginObject near",
        "DrawTriangles near additive front 3", "DrawTriangles near alpha map back 1",
        "DrawTriangles near alpha map front 1"}},
      {"a dissolving mesh defers every element",
       [&] {
         mesh_c *mesh =
             Mesh(20.0f, -1.0f, 1.0f,
                  {{"opaque", 1, 1, nullptr}, {"see-through", 2, 0, &transparent}}, "dissolving");
         // A dissolve above zero sends every element of the mesh to the transparent pass, its
         // opaque ones included.
         mesh->dissolve = 0.5f;
         renderer.AddVisibleMesh(mesh);
         renderer.AddVisibleMesh(Mesh(40.0f, -1.0f, 1.0f, {{"wall", 4, 0, nullptr}}, "wall"));
       },
       {"BeginScene", "BeginObject wall", "DrawTriangles wall front 4", "BeginObject dissolving",
        "DrawTriangles opaque back 1", "DrawTriangles opaque front 1",
        "DrawTriangles see-through front 2"}},
      {"a mesh of transparent elements only begins in the transparent pass, far ones first",
       [&] {
         // A mesh with only transparent elements is never begun in the opaque pass; the
         // transparent pass takes the meshes at 50, 30, 10.
         renderer.AddVisibleMesh(
             Mesh(10.0f, -1.0f, 1.0f, {{"glass", 1, 0, &transparent}}, "near glass"));
         renderer.AddVisibleMesh(Mesh(50.0f, -1.0f, 1.0f, {{"glow", 1, 0, &additive}}, "far glow"));
         renderer.AddVisibleMesh(
             Mesh(30.0f, -1.0f, 1.0f, {{"pane", 1, 0, &transparent}}, "middle pane"));
       },
       {"BeginScene", "BeginObject far glow", "DrawTriangles glow front 1",
        "BeginObject middle pane", "DrawTriangles pane front 1", "BeginObject near glass",
        "DrawTriangles glass front 1"}},
      {"sprites far to near after the meshes",
       [&] {
         // Sprites are drawn after all meshes, far to near, under a single BeginSprites whatever
         // the order of queueing.
         renderer.AddVisibleSprite(Sprite(10.0f, "near sprite"));
         renderer.AddVisibleMesh(Mesh(20.0f, -1.0f, 1.0f, {{"solid", 1, 0, nullptr}}, "solid"));
         renderer.AddVisibleSprite(Sprite(30.0f, "far sprite"));
       },
       {"BeginScene", "BeginObject solid", "DrawTriangles solid front 1", "BeginSprites",
        "DrawSprite far sprite", "DrawSprite near sprite"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    c.queue();
    renderer.Flush();
    // The queues emptied by Flush and the log emptied here keep the cases apart.
    EXPECT_EQ(TakeLog(), c.expected);
  }
}

TEST_F(zbuf_f, DebugBoxesOutlineEverySortedMeshAndSprite) {
  // With the debug flag each pass of items is followed by their boxes in the same sorted order:
  // grey boxes for the meshes near to far, then yellowish rectangles for the sprites far to near.
  renderer.debug_flags = render_config_c::DEBUG_BOXES;
  renderer.AddVisibleMesh(Mesh(30.0f, -1.0f, 1.0f, {{"glass", 1, 0, &transparent}}, "far"));
  renderer.AddVisibleMesh(Mesh(10.0f, -1.0f, 1.0f, {{"solid", 1, 0, nullptr}}, "near"));
  renderer.AddVisibleSprite(Sprite(5.0f, "near sprite"));
  renderer.AddVisibleSprite(Sprite(20.0f, "far sprite"));
  renderer.Flush();
  EXPECT_EQ(TakeLog(), log_t({"BeginScene", "BeginObject near", "DrawTriangles solid front 1",
                              "BeginObject far", "DrawTriangles glass front 1", "BeginBoxes",
                              "DrawBox near 0.75 0.75 0.75", "DrawBox far 0.75 0.75 0.75",
                              "BeginSprites", "DrawSprite far sprite", "DrawSprite near sprite",
                              "BeginBoxes", "DrawRectBox far sprite 0.75 0.75 0.00",
                              "DrawRectBox near sprite 0.75 0.75 0.00"}));
}

TEST(Renderer, PixelAspectIsOneOnFourByThreeScreens) {
  struct {
    int32_t width, height;
    float aspect;
  } cases[] = {{640, 480, 1.0f}, {1024, 768, 1.0f}, {1280, 1024, 1.0666667f}};
  for (const auto &c : cases) {
    test_renderer_c renderer;
    renderer.SetSize(c.width, c.height);
    EXPECT_EQ(renderer.GetWidth(), c.width);
    EXPECT_EQ(renderer.GetHeight(), c.height);
    EXPECT_FLOAT_EQ(renderer.GetPixelAspect(), c.aspect);
  }
}

TEST(Renderer, ViewportFractionsTruncateTowardZero) {
  struct {
    float x, y, w, h;
    std::vector<int32_t> viewport;
  } cases[] = {
      {0.0f, 0.0f, 1.0f, 1.0f, {0, 0, 640, 480}},
      {0.25f, 0.5f, 0.5f, 0.5f, {160, 240, 320, 240}},
      {0.3333f, -0.001f, 0.6667f, 0.999f, {213, 0, 426, 479}},
      {-0.5f, 0.0f, 1e30f, 0.0f / 0.0f, {-320, 0, INT32_MAX, 0}},
  };
  for (const auto &c : cases) {
    test_renderer_c renderer;
    renderer.SetSize(640, 480);
    renderer.SetViewportFraction(c.x, c.y, c.w, c.h);
    ASSERT_EQ(renderer.viewports.size(), 1u);
    EXPECT_EQ(renderer.viewports[0], c.viewport);
    EXPECT_EQ(renderer.GetViewportWidth(), c.viewport[2]);
    // The half sizes come from the truncated integer viewport, not from the fractions.
    EXPECT_FLOAT_EQ(renderer.GetHalfViewportWidth(), 0.5f * float(c.viewport[2]));
    EXPECT_FLOAT_EQ(renderer.GetHalfViewportHeight(), 0.5f * float(c.viewport[3]));
  }
}

TEST(Renderer, ConfigurationDefaults) {
  test_renderer_c renderer;
  EXPECT_EQ(renderer.near_clip, 0.5f);
  // A far_clip of 0 leaves the far plane uncapped, as the planes cases with far clip 0 show.
  EXPECT_EQ(renderer.far_clip, 0.0f);
  EXPECT_EQ(renderer.specular_map_size, 64);
  EXPECT_EQ(renderer.flare_size, 256);
  EXPECT_EQ(renderer.quality_flags, 0x0E);
  EXPECT_EQ(renderer.debug_flags, 0);
  EXPECT_EQ(renderer.texture_packing, 0);
}

} // namespace
