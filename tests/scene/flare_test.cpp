// Lens flares: placed at their light, sized on the screen or in the scene, faded in fog, skipped
// where they cannot be seen, and described.

#include "scene/flare.h"

#include <functional>

#include <gtest/gtest.h>

#include "render/headless_renderer.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "tests/scene/expect_near.h"
#include "tests/scene/scene_support.h"

namespace {

// A flare of intensity 1 at a light on the camera's axis, drawn through a headless renderer by a
// camera at the origin that looks along +z (zoom 3.2, 640 x 480).
class flare_f : public ::testing::Test {
public:
  flare_f() : scene("stage"), light("Sun"), flare("Sun") {
    light.flags |= light_c::LIGHT_POINT;
    flare.parent = &light;
    flare.intensity = 1.0f;
    LookAlongZ(camera);
    renderer.SetScene(&scene, &camera, nullptr);
  }

  // Draws the flare with its light at the depth; the flare's height on the screen in pixels, or
  // 0 when it was not queued.
  float HeightAt(float depth) {
    light.position.Set(0.0f, 0.0f, depth);
    light.Update(nullptr);
    flare.Update(nullptr);
    renderer.Flush();
    flare.Draw(&renderer, &scene, &camera, 0);
    if (renderer.GetSpriteCount() == 0)
      return 0.0f;
    const vec3_c &low = flare.transformed[0], &high = flare.transformed[3];
    return (high.y / high.z - low.y / low.z) * 240.0f;
  }

  headless_renderer_c renderer;
  camera_c camera{"Camera"};
  scene_c scene;
  light_c light;
  flare_c flare;
};

TEST_F(flare_f, IsAnAdditiveSpriteAtItsLight) {
  EXPECT_EQ(flare.item_flags, object_c::ITEM_VISIBLE | sprite_c::SPRITE_ADDITIVE);
  light.position.Set(1.0f, 2.0f, 3.0f);
  light.heading = 1.0f;
  light.Update(nullptr);
  flare.Update(nullptr);
  ExpectNear(flare.world_position, 1, 2, 3, 0.0f);
  // No rotation: the world matrix is the translation alone.
  ExpectNear(vec3_c(1, 0, 0).Transform(flare.world_matrix), 2, 2, 3, 0.0f);
}

TEST_F(flare_f, SizeOnTheScreenOrInTheScene) {
  // Without fading with distance the flare keeps its size on the screen: size = depth / zoom,
  // so its height is 2 x 240 pixels wherever it stands.
  EXPECT_NEAR(HeightAt(10.0f), 480.0f, 1e-2f);
  EXPECT_NEAR(HeightAt(40.0f), 480.0f, 1e-2f);
  // Fading with distance at nominal distance 0: the size is the intensity, so the flare shrinks
  // with distance: 2 x 3.2 / depth x 240 pixels.
  flare.SetItemFlag(flare_c::FLARE_FADE_WITH_DISTANCE, true);
  EXPECT_NEAR(HeightAt(10.0f), 153.6f, 1e-2f);
  EXPECT_NEAR(HeightAt(40.0f), 38.4f, 1e-2f);
  // A nominal distance scales it by nominal distance / zoom.
  flare.nominal_distance = 16.0f;
  EXPECT_NEAR(HeightAt(10.0f), 153.6f * 5.0f, 1e-1f);
  // The scene's global intensity and the distortion factor.
  flare.nominal_distance = 0.0f;
  scene.flare_intensity = 0.5f;
  flare.distortion_factor = 2.0f;
  EXPECT_NEAR(HeightAt(10.0f), 76.8f, 1e-2f);
  const vec3_c &low = flare.transformed[0], &high = flare.transformed[3];
  EXPECT_NEAR((high.x / high.z - low.x / low.z) * 320.0f, 2.0f * 76.8f, 1e-2f);
}

TEST_F(flare_f, DrawnOnlyWhereItCanBeSeen) {
  struct {
    const char *name;
    std::function<void(flare_f &)> set;
    float depth;
    bool queued;
  } cases[] = {
      {"in front", [](flare_f &) {}, 10.0f, true},
      {"behind the camera", [](flare_f &) {}, -10.0f, false},
      {"nearer than the near clip", [](flare_f &) {}, 0.4f, false},
      {"beyond the far clip", [](flare_f &f) { f.renderer.far_clip = 50.0f; }, 60.0f, false},
      {"lens flares off",
       [](flare_f &f) { f.scene.SetItemFlag(scene_c::SCENE_LENS_FLARES, false); }, 10.0f, false},
      {"invisible", [](flare_f &f) { f.flare.SetItemFlag(object_c::ITEM_VISIBLE, false); }, 10.0f,
       false},
      {"dissolved", [](flare_f &f) { f.flare.dissolve = 1.0f; }, 10.0f, false},
      {"intensity 0", [](flare_f &f) { f.flare.intensity = 0.0f; }, 10.0f, false},
      {"global intensity -1", [](flare_f &f) { f.scene.flare_intensity = -1.0f; }, 10.0f, false},
      // Sized in the scene, the flare is never placed in camera space: the near clip of the
      // classification still finds the rectangle behind the camera.
      {"fading with distance, behind",
       [](flare_f &f) { f.flare.SetItemFlag(flare_c::FLARE_FADE_WITH_DISTANCE, true); }, -10.0f,
       false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    flare_f &f = *this;
    renderer.far_clip = 0.0f;
    scene.SetItemFlag(scene_c::SCENE_LENS_FLARES, true);
    scene.flare_intensity = 1.0f;
    flare.item_flags = object_c::ITEM_VISIBLE | sprite_c::SPRITE_ADDITIVE;
    flare.dissolve = 0.0f;
    flare.intensity = 1.0f;
    c.set(f);
    EXPECT_EQ(HeightAt(c.depth) > 0.0f, c.queued);
  }
}

TEST_F(flare_f, FadesInFog) {
  // Fog from amount 1 at 10 units to 0 at 30 units.
  fog_c &fog = scene.SetFog(0x07);
  fog.min_distance = 10.0f;
  fog.max_distance = 30.0f;
  fog.min_amount = 0.0f;
  fog.max_amount = 1.0f;
  flare.SetItemFlag(flare_c::FLARE_FADE_WITH_DISTANCE, true);
  const float at10 = 153.6f; // the size unfaded, see SizeOnTheScreenOrInTheScene
  struct {
    float depth;
    float height;
  } cases[] = {
      {5.0f, at10 * 2.0f}, // inside the minimum distance: the full size
      {10.0f, at10},
      {20.0f, at10 / 2.0f * 0.5f}, // halfway: half the size at twice the distance
      {30.0f, 0.0f},               // at the maximum distance the amount is 0: not drawn
      {40.0f, 0.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.depth);
    flare.SetItemFlag(flare_c::FLARE_FADE_IN_FOG, true);
    EXPECT_NEAR(HeightAt(c.depth), c.height, 1e-2f);
    // Without the option, or without fog, the flare does not fade.
    flare.SetItemFlag(flare_c::FLARE_FADE_IN_FOG, false);
    EXPECT_NEAR(HeightAt(c.depth), at10 * 10.0f / c.depth, 1e-2f);
  }
  scene.RemoveFog();
  flare.SetItemFlag(flare_c::FLARE_FADE_IN_FOG, true);
  EXPECT_NEAR(HeightAt(40.0f), at10 / 4.0f, 1e-2f);
}

TEST_F(flare_f, DepthTestedWhenFadingOrGlowingBehindObjects) {
  const uint16_t options[] = {0, flare_c::FLARE_FADE_BEHIND_OBJECTS,
                              flare_c::FLARE_GLOW_BEHIND_OBJECTS};
  for (uint16_t option : options) {
    SCOPED_TRACE(option);
    flare.item_flags = object_c::ITEM_VISIBLE | sprite_c::SPRITE_ADDITIVE | option;
    ASSERT_GT(HeightAt(10.0f), 0.0f);
    EXPECT_EQ((flare.item_flags & sprite_c::SPRITE_DEPTH_TEST) != 0, option != 0);
  }
}

TEST_F(flare_f, RotationTurnsThePictureInsideItsStretch) {
  flare.rotation = kPi / 2;
  flare.distortion_factor = 2.0f;
  HeightAt(10.0f);
  // Corner 0 (-1, -1) is turned by -90 degrees to (-1, 1), then stretched to (-2, 1) times the
  // size 10 / 3.2: on the screen -2 x 2.4 / 3.2 x 320 and 1 x 240 pixels from the centre.
  const vec3_c &corner = flare.transformed[0];
  EXPECT_NEAR(corner.x / corner.z * 320.0f, -480.0f, 1e-2f);
  EXPECT_NEAR(corner.y / corner.z * 240.0f, 240.0f, 1e-2f);
}

TEST_F(flare_f, Dump) {
  light.position.Set(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(DumpOf(flare),
            "FLARE \"Sun\"\nPosition: 1 2 3\nDirection: 0\xC2\xB0, 0\xC2\xB0, 0\xC2\xB0\n"
            "Intensity: 1\n");
  flare.item_flags |= flare_c::FLARE_FADE_WITH_DISTANCE | flare_c::FLARE_FADE_BEHIND_OBJECTS |
                      flare_c::FLARE_FADE_IN_FOG | flare_c::FLARE_GLOW_BEHIND_OBJECTS;
  flare.dissolve = 0.25f;
  flare.rotation = kPi / 2;
  flare.nominal_distance = 20.0f;
  flare.distortion_factor = 1.5f;
  EXPECT_EQ(DumpOf(flare), "FLARE \"Sun\"\nFade With Distance\nFade Behind Objects\n"
                           "Fade In Fog\nGlow Behind Objects\n"
                           "Position: 1 2 3\nDirection: 0\xC2\xB0, 0\xC2\xB0, 0\xC2\xB0\n"
                           "Dissolve: 0.25\nIntensity: 1\nRotation: 90\xC2\xB0\n"
                           "Nominal Distance: 20\nDistortion Factor: 1.5\n");
}

} // namespace
