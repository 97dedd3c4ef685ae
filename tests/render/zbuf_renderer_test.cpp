#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/zbuf_renderer.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "tests/support/fatal_error.h"

namespace {

constexpr float MAX_DEPTH = 3.4028235e38f;

// A renderer that draws nothing and notes the viewport and planes it is given.
class test_renderer_c : public zbuf_renderer_c {
public:
  void SetRenderViewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
    viewports.push_back({x, y, w, h});
  }
  void Blank(const vec3_c &) override {}
  void ClearDepth() override {}
  void ClearScreen(const vec3_c &) override {}
  void EndFrame() override { Flush(); }
  // These tests use no maps, so no texture is ever asked for.
  texture_c *CreateTexture(const ifsfile_c &, const char *, bool, bool, bool, bool) override {
    return nullptr;
  }
  texture_c *CreateSpecularMapTexture(float) override { return nullptr; }
  texture_c *CreateFlareTexture(const flare_params_c &) override { return nullptr; }
  void BeginScene(float near_plane, float far_plane) override {
    planes.push_back({near_plane, far_plane});
  }
  using zbuf_renderer_c::SortMeshes;
  using zbuf_renderer_c::SortSprites;

  std::vector<std::vector<int32_t>> viewports;
  std::vector<std::pair<float, float>> planes;
};

// An object whose box reaches from z0 to z1 around its place.
class box_object_c : public object_c {
public:
  box_object_c(const char *name, float z, float z0 = 0.0f, float z1 = 0.0f)
      : object_c(name), low(-1.0f, -1.0f, z0), high(1.0f, 1.0f, z1) {
    position.Set(0.0f, 0.0f, z);
    Update(nullptr);
  }
  const vec3_c &GetMinCorner() override { return low; }
  const vec3_c &GetMaxCorner() override { return high; }

private:
  vec3_c low, high;
};

class zbuf_f : public ::testing::Test {
protected:
  void SetUp() override { renderer.SetScene(nullptr, &camera, nullptr); }
  // Objects named "0", "1", ... at the given depths.
  std::vector<object_c *> Objects(const std::vector<float> &depths) {
    std::vector<object_c *> made;
    for (float depth : depths) {
      owned.emplace_back(new box_object_c(std::to_string(owned.size()).c_str(), depth));
      made.push_back(owned.back().get());
    }
    return made;
  }
  static std::string Names(object_c *const *sorted, size_t count) {
    std::string names;
    for (size_t i = 0; i < count; i++)
      names += std::string(i ? " " : "") + sorted[i]->GetName();
    return names;
  }
  camera_c camera{"camera"};
  test_renderer_c renderer;
  std::vector<std::unique_ptr<object_c>> owned;
};

TEST(DepthSort, QuantisesKeysToBucketsRoundingHalvesToEven) {
  // Over the range 0..1023 each key is its own bucket; 0.5 and 2.5 round down to even buckets,
  // so they share buckets with 0 and 2 and keep their order of addition there.
  int entries[] = {0, 1, 2, 3, 4, 5};
  const float keys[] = {1.0f, 0.5f, 2.5f, 2.0f, 0.0f, 1023.0f};
  int *in[6], *out[6];
  for (int i = 0; i < 6; i++)
    in[i] = &entries[i];
  int32_t buckets[DEPTH_BUCKETS];
  auto order = [&](bool descending) {
    DepthSort(in, keys, 6, 0.0f, 1023.0f, descending, out, buckets);
    std::vector<int> result;
    for (int *entry : out)
      result.push_back(*entry);
    return result;
  };
  EXPECT_EQ(order(false), std::vector<int>({1, 4, 0, 2, 3, 5}));
  EXPECT_EQ(order(true), std::vector<int>({5, 3, 2, 0, 4, 1}));
}

TEST(DepthSort, KeysOutsideTheRangeStayInsideTheTable) {
  int entries[] = {0, 1, 2, 3};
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
  for (object_c *object : Objects({30.0f, 10.0f, 20.0f}))
    renderer.AddVisibleMesh(object);
  for (object_c *object : Objects({30.0f, 10.0f, 20.0f}))
    renderer.AddVisibleSprite(object);
  EXPECT_EQ(Names(renderer.SortMeshes(), 3), "1 2 0");
  EXPECT_EQ(Names(renderer.SortSprites(), 3), "3 5 4");
}

TEST_F(zbuf_f, EqualKeysKeepAdditionOrderForMeshesAndReverseItForSprites) {
  for (object_c *object : Objects({7.0f, 7.0f, 7.0f, 7.0f}))
    renderer.AddVisibleMesh(object);
  EXPECT_EQ(Names(renderer.SortMeshes(), 4), "0 1 2 3");
  renderer.Flush();
  for (object_c *object : Objects({7.0f, 7.0f, 7.0f, 7.0f}))
    renderer.AddVisibleSprite(object);
  EXPECT_EQ(Names(renderer.SortSprites(), 4), "7 6 5 4");
}

TEST_F(zbuf_f, The1025thEntryIsFatalAndNeverStored) {
  object_c *object = Objects({5.0f})[0];
  struct {
    void (zbuf_renderer_c::*add)(object_c *);
    int32_t (zbuf_renderer_c::*count)() const;
    const char *message;
  } tables[] = {
      {&zbuf_renderer_c::AddVisibleMesh, &zbuf_renderer_c::GetMeshCount,
       "Out of visible mesh table!"},
      {&zbuf_renderer_c::AddVisibleSprite, &zbuf_renderer_c::GetSpriteCount,
       "Out of visible sprite table!"},
  };
  for (const auto &table : tables) {
    SCOPED_TRACE(table.message);
    for (int i = 0; i < 1024; i++)
      (renderer.*table.add)(object);
    EXPECT_EQ(FatalErrorOf([&] { (renderer.*table.add)(object); }),
              std::string("K7R|0|") + table.message);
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
    box_object_c object("box", c.z, c.z0, c.z1);
    renderer.near_clip = c.near_clip;
    renderer.far_clip = c.far_clip;
    renderer.planes.clear();
    renderer.AddVisibleMesh(&object);
    EXPECT_FLOAT_EQ(renderer.GetNearestDepth(), c.z + c.z0);
    EXPECT_FLOAT_EQ(renderer.GetFarthestDepth(), c.z + c.z1);
    renderer.Flush();
    ASSERT_EQ(renderer.planes.size(), 1u);
    EXPECT_FLOAT_EQ(renderer.planes[0].first, c.near_plane);
    EXPECT_FLOAT_EQ(renderer.planes[0].second, c.far_plane);
  }
}

TEST_F(zbuf_f, SpritesCountInThePlanesAndFlushEmptiesAndResets) {
  box_object_c mesh("mesh", 100.0f, -10.0f, 10.0f);
  box_object_c sprite("sprite", 400.0f);
  renderer.AddVisibleMesh(&mesh);
  renderer.AddVisibleSprite(&sprite);
  renderer.Flush();
  ASSERT_EQ(renderer.planes.size(), 1u);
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
  camera.position.Set(0.0f, 0.0f, -50.0f);
  camera.Update();
  camera.Project(320.0f, 240.0f, 1.0f);
  box_object_c object("box", 50.0f, -10.0f, 10.0f);
  renderer.AddVisibleMesh(&object);
  renderer.AddVisibleSprite(&object);
  EXPECT_FLOAT_EQ(renderer.GetNearestDepth(), 90.0f);
  EXPECT_FLOAT_EQ(renderer.GetFarthestDepth(), 110.0f);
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
    EXPECT_FLOAT_EQ(renderer.GetHalfViewportWidth(), 0.5f * float(c.viewport[2]));
    EXPECT_FLOAT_EQ(renderer.GetHalfViewportHeight(), 0.5f * float(c.viewport[3]));
  }
}

TEST(Renderer, ConfigurationDefaults) {
  test_renderer_c renderer;
  EXPECT_EQ(renderer.near_clip, 0.5f);
  EXPECT_EQ(renderer.far_clip, 0.0f);
  EXPECT_EQ(renderer.specular_map_size, 64);
  EXPECT_EQ(renderer.flare_size, 256);
  EXPECT_EQ(renderer.quality_flags, 0x0E);
  EXPECT_EQ(renderer.debug_flags, 0);
  EXPECT_EQ(renderer.texture_packing, 0);
}

} // namespace
