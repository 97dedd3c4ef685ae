// LightWave scene files: the header, the frame clock, values and motions with their envelopes,
// objects, lights, lens flares, the camera, fog, linking by object numbers and every error, on
// texts held in memory and loaded through the headless renderer.

#include "loaders/loadlws.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "loaders/open_item.h"
#include "render/headless_renderer.h"
#include "scene/flare.h"
#include "scene/flare_params.h"
#include "scene/scene.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"

namespace {

// A headless renderer that keeps the parameter record of every flare picture it makes.
class flare_renderer_c : public headless_renderer_c {
public:
  texture_c *CreateFlareTexture(const flare_params_c &params) override {
    made.push_back(params);
    return headless_renderer_c::CreateFlareTexture(params);
  }
  std::vector<flare_params_c> made;
};

float Radians(double degrees) { return float(degrees * 3.141592653589793 * 0.005555555555555555); }

// A motion block of one key at the given place and heading.
std::string Still(const char *keyword, const char *place, const char *heading = "0") {
  return std::string(keyword) + " (unnamed)\n9\n1\n" + place + " " + heading +
         " 0 0 1 1 1\n0 0 0 0 0\nEndBehavior 1\n";
}

// A motion block of two keys: frame 0 at x = 0 and frame 30 at x = 3, then the end behaviour.
std::string Moving(const char *keyword, const char *end_behavior = "1") {
  return std::string(keyword) +
         " (unnamed)\n9\n2\n0 0 0 0 0 0 1 1 1\n0 1 0 0 0\n3 0 0 0 0 0 1 1 1\n30 1 0 0 0\n"
         "EndBehavior " +
         end_behavior + "\n";
}

class loadlws_f : public ::testing::Test {
protected:
  loadlws_f() : scene("stage") {
    files.files["box.lwo"] =
        Form(SurfaceNamesChunk({"Skin"}) + PointsChunk({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}) +
             PolygonsChunk({{{0, 1, 2}, 1}}));
  }

  // Loads "LWSC 1" and the text, as the file scene.lws, into the scene.
  void Load(const std::string &text, renderer_c *with = nullptr) {
    files.files["scene.lws"] = "LWSC\n1\n\n" + text;
    LoadInto(&scene, "scene.lws", with ? with : &renderer);
  }
  std::string ErrorOf(const std::string &text) {
    return FatalErrorOf([&] { Load(text); });
  }
  // The scene's clocks at the time, with their envelopes evaluated.
  void PlayAt(float seconds) {
    scene.SetTime(seconds);
    scene.EvaluateClocks();
  }
  std::vector<object_c *> Objects() const {
    std::vector<object_c *> list;
    for (object_c *object = scene.objects.Head(); object; object = object->Next())
      list.push_back(object);
    return list;
  }

  memory_files_c files;
  flare_renderer_c renderer;
  scene_c scene;
};

TEST_F(loadlws_f, HeaderIsTheExactWordLwsc) {
  struct {
    const char *text;
    bool accepted;
  } cases[] = {
      {"LWSC\n1\n", true}, {"  \n\tLWSC 1", true}, {"lwsc\n1\n", false},
      {"LWSC1", false},    {"LWS", false},         {"", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    files.files["probe"] = c.text;
    EXPECT_EQ(loadlws_c::check_header(ifsfile_c("probe")), c.accepted);
  }
  files.files["lower.lws"] = "lwsc\n1\n";
  EXPECT_EQ(FatalErrorOf([&] { LoadInto(&scene, "lower.lws", &renderer); }),
            "K7R|lower.lws|Unknown file format!");
}

TEST_F(loadlws_f, MalformedFilesEndInTheLoadersMessages) {
  const std::string two_objects = "AddNullObject a\nAddNullObject b\n";
  struct {
    const char *name;
    std::string text;
    const char *error;
  } cases[] = {
      {"version 6", "",
       "K7R|scene.lws|Invalid file version 6 (LightWave scenes of versions 1 to 5 are read)!"},
      {"light type 3", "LightName Lamp\nLightType 3\n", "K7R|Lamp|Unsupported light type!"},
      {"light type -1", "LightName Lamp\nLightType -1\n", "K7R|Lamp|Unsupported light type!"},
      {"value of two channels", "AmbIntensity (envelope) 2 1 0 0 0 0 0 0",
       "K7R|scene.lws|Invalid number of information channels!"},
      {"motion of six channels", "AddNullObject a\nObjectMotion (unnamed) 6 1 0 0 0 0 0 0 0 0 0",
       "K7R|scene.lws|Invalid number of information channels!"},
      {"no keys", "AmbIntensity (envelope) 1 0", "K7R|scene.lws|Invalid number of keyframes!"},
      {"negative keys", "AmbIntensity (envelope) 1 -3",
       "K7R|scene.lws|Invalid number of keyframes!"},
      {"two billion keys, three in the file",
       "AmbIntensity (envelope) 1 2000000000 1 0 0 0 0 0 2 10 0 0 0 0 3 20 0 0 0 0\n"
       "EndBehavior 1\n",
       "K7R|scene.lws|Unexpected end of file!"},
      {"no end behaviour", "AmbIntensity (envelope) 1 2 1 0 0 0 0 0 2 10 0 0 0 0 Ending 1\n",
       "K7R|scene.lws|Unable to determine end behavior!"},
      {"cut inside a value", "AmbientColor 255 255", "K7R|scene.lws|Unexpected end of file!"},
      {"parent 3 of two", two_objects + "ParentObject 3\n", "K7R|(none)|Cannot find object!"},
      {"parent -1", two_objects + "ParentObject -1\n", "K7R|(none)|Cannot find object!"},
      {"parent of two billion", two_objects + "ParentObject 2000000000\n",
       "K7R|(none)|Cannot find object!"},
      {"target 5 of two", two_objects + "TargetObject 5\n", "K7R|(none)|Cannot find object!"},
      {"camera target -2", two_objects + "ShowCamera 1 0\nTargetObject -2\n",
       "K7R|(none)|Cannot find object!"},
      {"morph target 3 of two", two_objects + "MorphTarget 3\n", "K7R|(none)|Cannot find object!"},
      {"morph target -1", two_objects + "MorphTarget -1\n", "K7R|(none)|Cannot find object!"},
      {"missing object", "LoadObject gone.lwo\n", "FSHELL|gone.lwo|File does not exist!"},
      {"morph target that is no mesh", "LoadObject box.lwo\nMorphTarget 2\nAddNullObject hub\n",
       "K7R|box.lwo|Inconsistent metamorph target!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    scene_c fresh("fresh");
    files.files["scene.lws"] = std::string("LWSC\n") + (c.text.empty() ? "6\n" : "1\n") + c.text;
    EXPECT_EQ(FatalErrorOf([&] { LoadInto(&fresh, "scene.lws", &renderer); }), c.error);
  }
}

TEST_F(loadlws_f, ClockRateComesFromFrameStepAndFramesPerSecond) {
  struct {
    const char *settings;
    float rate;
  } cases[] = {
      {"FrameStep 1\nFramesPerSecond 25\n", 25.0f},
      {"FramesPerSecond 25\nFrameStep 1\n", 1.0f},
      {"FramesPerSecond 25\n", 750.0f},
      {"PreviewFrameStep 2\nFramesPerSecond 12.5\n", 25.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.settings);
    scene_c fresh("fresh");
    files.files["scene.lws"] = std::string("LWSC 1\nFirstFrame 4\nLastFrame 90\n") + c.settings +
                               "AddNullObject a\n" + Moving("ObjectMotion");
    LoadInto(&fresh, "scene.lws", &renderer);
    const frame_clock_c *clock = fresh.clocks.Head();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->rate, c.rate);
    EXPECT_EQ(clock->first_frame, 4);
    EXPECT_EQ(clock->last_frame, 90);
    EXPECT_EQ(clock->current_frame, 4.0f);
    EXPECT_STREQ(clock->GetName(), "scene.lws");
  }
}

TEST_F(loadlws_f, OneKeyStoresAConstantAndMakesNoClock) {
  Load("FirstFrame 1\nLastFrame 60\nAddNullObject a\n" + Still("ObjectMotion", "1 2 3", "90") +
       "ObjDissolve (envelope) 1 1 0.25 0 0 0 0 0\nEndBehavior 2\n"
       "AmbIntensity (envelope)\n1\n1\n0.5 0 0 0 0 0\nEndBehavior 1\n"
       "LightName Lamp\n" +
       Still("LightMotion", "4 5 6", "45"));
  EXPECT_EQ(scene.clocks.Count(), 0);
  const object_c *a = scene.objects.Head();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->position.x, 1.0f);
  EXPECT_EQ(a->position.z, 3.0f);
  EXPECT_EQ(a->heading, Radians(90));
  EXPECT_EQ(a->dissolve, 0.25f);
  EXPECT_EQ(scene.ambient_intensity, 0.5f);
  const light_c *lamp = scene.lights.Head();
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->position.y, 5.0f);
  EXPECT_EQ(lamp->heading, Radians(45));
}

TEST_F(loadlws_f, EnvelopesRunOnTheFilesClock) {
  Load("FrameStep 1\nFramesPerSecond 30\nLastFrame 60\nAddNullObject a\n" +
       Moving("ObjectMotion", "2") +
       "LightName Lamp\nLightType 2\nConeAngle (envelope) 1 2 30 0 0 0 0 0 60 30 1 0 0 0\n"
       "EndBehavior 0\n");
  ASSERT_EQ(scene.clocks.Count(), 1);
  frame_clock_c *clock = scene.clocks.Head();
  ASSERT_EQ(clock->Functions().Count(), 2);
  const envelope_c *motion = static_cast<const envelope_c *>(clock->Functions().Head());
  EXPECT_EQ(motion->ChannelCount(), 9);
  EXPECT_EQ(motion->GetFlags(), envelope_c::END_REPEAT);
  const envelope_c *cone = static_cast<const envelope_c *>(motion->Next());
  EXPECT_EQ(cone->ChannelCount(), 1);
  EXPECT_EQ(cone->GetFlags(), envelope_c::END_RESET);
  EXPECT_EQ(cone->Key(1).values[0], 60.0f * 0.017453292f);
  EXPECT_EQ(cone->Key(1).linear, 1);

  // The first key's values stand until the clock runs; one second later (30 frames) the last.
  object_c *a = scene.objects.Head();
  light_c *lamp = scene.lights.Head();
  EXPECT_EQ(a->position.x, 0.0f);
  EXPECT_EQ(lamp->cone_angle, 30.0f * 0.017453292f);
  PlayAt(0.5f);
  EXPECT_GT(a->position.x, 0.0f);
  EXPECT_LT(a->position.x, 3.0f);
  PlayAt(1.0f);
  EXPECT_NEAR(a->position.x, 3.0f, 1e-5);
  EXPECT_NEAR(lamp->cone_angle, 60.0f * 0.017453292f, 1e-6);
}

TEST_F(loadlws_f, ObjectsAreLinkedByNumberAfterTheWholeFile) {
  Load("LoadObject box.lwo\nParentObject 2\nPivotPoint 1 2 3\nShadowOptions 5\n"
       "UnaffectedByFog 1\nMorphTarget 3\nMetamorph 0.25\n"
       "AddNullObject hub\nTargetObject 1\nPathAlignment 1\nLookAheadFrames 7\n"
       "AddBone\nBoneName Thigh\nParentObject 1\nTargetObject 1\nPathAlignment 1\n"
       "LoadObject box.lwo\nUnseenByCamera 1\n"
       "LightName Lamp\nParentObject 2\nTargetObject 1\n"
       "ShowCamera 1 0\nTargetObject 2\nLookAheadFrames 9\n");
  const std::vector<object_c *> objects = Objects();
  ASSERT_EQ(objects.size(), 3u);
  object_c *box = objects[0], *hub = objects[1], *second = objects[2];
  EXPECT_STREQ(hub->GetName(), "hub");
  EXPECT_EQ(box->parent, hub);
  EXPECT_EQ(box->GetPivot().z, 3.0f);
  EXPECT_EQ(box->item_flags & (object_c::ITEM_SHADOW_OPTIONS | object_c::ITEM_FOG), 0x28);
  EXPECT_EQ(box->GetDependency(), second); // morphs toward the third object
  EXPECT_EQ(box->morph_amount, 0.25f);
  EXPECT_EQ(hub->target, box);
  EXPECT_EQ(hub->look_ahead, 7);
  // The bone's keywords changed nothing; the keyword without a current item did nothing either.
  EXPECT_EQ(hub->parent, nullptr);
  EXPECT_EQ(second->parent, nullptr);
  EXPECT_EQ(second->item_flags & object_c::ITEM_VISIBLE, 0);
  EXPECT_EQ(scene.lights.Head()->parent, hub);
  EXPECT_EQ(scene.lights.Head()->target, box);
  ASSERT_EQ(scene.cameras.Count(), 1);
  EXPECT_EQ(scene.cameras.Head()->target, hub);
  EXPECT_EQ(scene.cameras.Head()->look_ahead, 0);
}

TEST_F(loadlws_f, LastShowCameraIsTheSceneCamera) {
  Load("LastFrame 60\nShowCamera 1 0\n" + Moving("CameraMotion") +
       "ZoomFactor 2\nShowCamera 1 0\n" + Still("CameraMotion", "0 5 -9") +
       "ZoomFactor (envelope) 1 2 4 0 0 0 0 0 8 30 0 0 0 0 EndBehavior 1\n"
       "MotionBlur 2\nBlurLength 0.5\n");
  ASSERT_EQ(scene.cameras.Count(), 1);
  const camera_c *camera = scene.cameras.Head();
  EXPECT_EQ(camera->position.y, 5.0f);
  EXPECT_EQ(camera->zoom, 4.0f);
  EXPECT_EQ(camera->flags, camera_c::CAMERA_MOTION_BLUR);
  EXPECT_EQ(camera->blur_length, 0.5f);
  // The first camera's motion went with it: only the second one's zoom is on the clock.
  ASSERT_EQ(scene.clocks.Count(), 1);
  EXPECT_EQ(scene.clocks.Head()->Functions().Count(), 1);
  PlayAt(1.0f);
  EXPECT_NEAR(camera->zoom, 8.0f, 1e-5);
}

TEST_F(loadlws_f, LightsTakeTheirTypesFlagsAndColours) {
  Load("AddLight\nLightName Key\nLightColor 255 128 0\nLgtIntensity 0.75\nLightType 0\n"
       "NoDiffuse 1\nShadowType 1\nLightRange 9\n"
       "AddLight\nLightName Fill\nLightType 1\nNoSpecular 1\nLightFalloff 1\nLightRange 12\n"
       "AddLight\nLightName Spot\nLightType 2\nConeAngle 90\n"
       "AddLight\nLightColor 1 2 3\n");
  std::vector<light_c *> lights;
  for (light_c *light = scene.lights.Head(); light; light = light->Next())
    lights.push_back(light);
  ASSERT_EQ(lights.size(), 3u);
  EXPECT_EQ(lights[0]->flags,
            light_c::LIGHT_DISTANT | light_c::LIGHT_SPECULAR | light_c::LIGHT_SHADOW);
  EXPECT_EQ(lights[0]->color.GetColor(), 0xFF8000u);
  EXPECT_EQ(lights[0]->intensity, 0.75f);
  EXPECT_EQ(lights[0]->range, 0.0f); // no fall-off, so no range
  EXPECT_EQ(lights[1]->flags,
            light_c::LIGHT_POINT | light_c::LIGHT_DIFFUSE | light_c::LIGHT_FALLOFF);
  EXPECT_EQ(lights[1]->range, 12.0f);
  EXPECT_EQ(lights[2]->flags,
            light_c::LIGHT_SPOT | light_c::LIGHT_DIFFUSE | light_c::LIGHT_SPECULAR);
  EXPECT_EQ(lights[2]->cone_angle, 90.0f * 0.017453292f);
}

TEST_F(loadlws_f, SceneSettingsAndFog) {
  Load("AmbientColor 255 0 511\nAmbIntensity 0.5\nGlobalFlareIntensity 2\nEnableLensFlare 0\n"
       "BackdropColor 0 0 255\nFogType 2\nFogMinDist 10\nFogMaxDist 90\nFogMinAmount 0.1\n"
       "FogMaxAmount 0.8\nFogColor 255 255 255\nBackdropFog 1\n");
  EXPECT_EQ(scene.ambient_color.GetColor(), 0xFF00FFu); // low bytes only
  EXPECT_EQ(scene.ambient_intensity, 0.5f);
  EXPECT_EQ(scene.flare_intensity, 2.0f);
  EXPECT_EQ(scene.item_flags & scene_c::SCENE_LENS_FLARES, 0);
  const fog_c *fog = scene.GetFog();
  ASSERT_NE(fog, nullptr);
  EXPECT_EQ(fog->flags, 0x06);
  EXPECT_EQ(fog->min_distance, 10.0f);
  EXPECT_EQ(fog->max_amount, 0.8f);
  EXPECT_EQ(fog->color.GetColor(), 0x0000FFu); // the backdrop colour

  const struct {
    int type;
    int flags;
  } types[] = {{1, 0x07}, {3, 0x04}, {7, 0}};
  for (const auto &t : types) {
    Load("FogType " + std::to_string(t.type) + "\n");
    ASSERT_NE(scene.GetFog(), nullptr);
    EXPECT_EQ(scene.GetFog()->flags, t.flags);
  }
  // Fog settings without fog are words like any other; FogType 0 takes the fog away.
  Load("FogType 0\nFogMinDist 5\n");
  EXPECT_EQ(scene.GetFog(), nullptr);
}

TEST_F(loadlws_f, EnvelopedFogSurvivesTheFogBeingTakenAwayAndBroughtBack) {
  Load("LastFrame 60\nFogType 1\nFogMaxDist (envelope) 1 2 10 0 0 0 0 0 20 30 0 0 0 0 EndBehavior "
       "1\n"
       "FogType 0\n");
  EXPECT_EQ(scene.GetFog(), nullptr);
  PlayAt(1.0f); // the envelope writes into the hidden record
  Load("FogType 3\n");
  ASSERT_NE(scene.GetFog(), nullptr);
  EXPECT_EQ(scene.GetFog()->max_distance, 0.0f);
  PlayAt(0.0f);
  EXPECT_EQ(scene.GetFog()->max_distance, 10.0f);
}

TEST_F(loadlws_f, LensFlaresFromLightSettings) {
  Load("LoadObject box.lwo\n"
       "LightName Sun\nLightColor 255 128 64\nLensFlare 1\nFlareIntensity 0.5\n"
       "FlareNominalDistance 20\nFlareDissolve 0.25\nLensFlareFade 26\nLensFlareOptions 615\n"
       "FlareRingColor 1 2 259\nFlareRingSize 0.3\nFlareDistortFactor 1.5\nFlareStarFilter 3\n"
       "FlareRotationAngle 0.5\nFlareRandStreakInt 0.2\nFlareRandStreakDens 12.9\n"
       "FlareRandStreakSharp 0.5\n"
       "AddLight\nLightName Plain\nLensFlareOptions 1\nFlareStarFilter 8\n"
       "AddLight\nLightName Star\nLightColor 255 255 255\nLensFlare 1\nLensFlareOptions 1\n"
       "FlareStarFilter 4\nFlareDistortFactor 3\n");
  // Flares come first, in the order of their lights, and hang from them.
  const std::vector<object_c *> objects = Objects();
  ASSERT_EQ(objects.size(), 3u);
  auto *sun = dynamic_cast<flare_c *>(objects[0]);
  auto *star = dynamic_cast<flare_c *>(objects[1]);
  ASSERT_TRUE(sun && star);
  EXPECT_STREQ(objects[2]->GetName(), "box.lwo");
  EXPECT_EQ(sun->parent, scene.lights.Head());
  EXPECT_EQ(sun->intensity, 0.5f);
  EXPECT_EQ(sun->nominal_distance, 20.0f);
  EXPECT_EQ(sun->dissolve, 0.25f);
  EXPECT_EQ(sun->rotation, 0.5f);
  EXPECT_EQ(sun->distortion_factor, 1.5f); // options bit 6 set
  EXPECT_EQ(star->distortion_factor, 1.0f);
  EXPECT_EQ(sun->item_flags, object_c::ITEM_VISIBLE | sprite_c::SPRITE_ADDITIVE |
                                 flare_c::FLARE_FADE_WITH_DISTANCE |
                                 flare_c::FLARE_FADE_BEHIND_OBJECTS | flare_c::FLARE_FADE_IN_FOG |
                                 flare_c::FLARE_GLOW_BEHIND_OBJECTS);
  ASSERT_TRUE(sun->color_map && star->color_map);

  ASSERT_EQ(renderer.made.size(), 2u);
  const flare_params_c &p = renderer.made[0];
  EXPECT_EQ(p.color, 0xFF8040u);
  EXPECT_EQ(p.glow_color, 0xFF8040u); // options bits 0 and 5: the light's colour
  EXPECT_EQ(p.glow_size, 2.0f);
  EXPECT_EQ(p.ring_width, 0.02f);     // bit 1 set
  EXPECT_EQ(p.star_length, 1.0f);     // bit 2 set
  EXPECT_EQ(p.streak_length, 0.0f);   // bit 3 clear
  EXPECT_EQ(p.ring_color, 0x010203u); // low bytes
  EXPECT_EQ(p.ring_size, 0.3f);
  EXPECT_EQ(p.star_count, 4);
  EXPECT_EQ(p.second_star_count, 0);
  EXPECT_EQ(p.streak_intensity, 0.2f);
  EXPECT_EQ(p.streak_count, 12);
  EXPECT_EQ(p.streak_width, 0.1f / 0.5f);
  const flare_params_c &q = renderer.made[1];
  EXPECT_EQ(q.glow_color, 0xFF0000u); // bit 5 clear: red
  EXPECT_EQ(q.ring_width, 0.0f);
  EXPECT_EQ(q.star_length, 0.0f);
  EXPECT_EQ(q.second_star_length, 0.0f);
  EXPECT_EQ(q.star_count, 4);
  EXPECT_EQ(q.second_star_count, 4);
}

TEST_F(loadlws_f, StreakCountsAreBounded) {
  struct {
    const char *settings;
    int32_t star, second_star, streaks;
  } cases[] = {
      {"FlareStarFilter 2000000001\nFlareRandStreakDens 1e30\n", 1024, 0, 1024},
      {"FlareStarFilter 2147483647\nFlareRandStreakDens nan\n", 1024, 0, 0},
      {"FlareStarFilter -6\nFlareRandStreakDens -3\n", 0, 0, 0},
      {"FlareStarFilter 1024\nFlareRandStreakDens 1023.9\n", 1024, 1024, 1023},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.settings);
    renderer.made.clear();
    scene_c fresh("fresh");
    files.files["scene.lws"] = std::string("LWSC 1 LightName L LightColor 9 9 9 LensFlare 1\n") +
                               c.settings + "FlareRingSize 0.125\n";
    LoadInto(&fresh, "scene.lws", &renderer);
    ASSERT_EQ(renderer.made.size(), 1u);
    EXPECT_EQ(renderer.made[0].star_count, c.star);
    EXPECT_EQ(renderer.made[0].second_star_count, c.second_star);
    EXPECT_EQ(renderer.made[0].streak_count, c.streaks);
  }
}

TEST_F(loadlws_f, LightsWithEqualFlaresShareOnePicture) {
  const std::string light = "LightColor 200 100 50\nLensFlare 1\nFlareIntensity 1\n";
  Load("LightName A\n" + light + "AddLight\nLightName B\n" + light);
  EXPECT_EQ(renderer.made.size(), 1u);
  EXPECT_EQ(renderer.GetFlareCacheCount(), 1);
  const std::vector<object_c *> objects = Objects();
  ASSERT_EQ(objects.size(), 2u);
  const auto *a = static_cast<sprite_c *>(objects[0]);
  const auto *b = static_cast<sprite_c *>(objects[1]);
  EXPECT_EQ(a->color_map->GetTexture(), b->color_map->GetTexture());
  EXPECT_EQ(renderer.GetReferenceCount(a->color_map->GetTexture()), 2);
}

TEST_F(loadlws_f, WithoutARendererFlaresAndTheirEnvelopesStayOut) {
  files.files["scene.lws"] = "LWSC 1\nLastFrame 60\nLightName Sun\nLensFlare 1\n"
                             "FlareIntensity (envelope) 1 2 0 0 0 0 0 0 1 30 0 0 0 0\n"
                             "EndBehavior 1\n"
                             "LensFlare 1\nFlareDissolve (envelope) 1 2 0 0 0 0 0 0 1 30 0 0 0 0\n"
                             "EndBehavior 1\n";
  scene_c bare("bare");
  LoadInto(&bare, "scene.lws", nullptr);
  EXPECT_EQ(bare.objects.Count(), 0);
  EXPECT_EQ(bare.lights.Count(), 1);
  EXPECT_EQ(bare.clocks.Count(), 0);
  // With a renderer, the second LensFlare replaced the first flare and its envelope.
  Load(files.files["scene.lws"].substr(7));
  ASSERT_EQ(scene.clocks.Count(), 1);
  EXPECT_EQ(scene.clocks.Head()->Functions().Count(), 1);
  PlayAt(1.0f);
  EXPECT_NEAR(scene.objects.Head()->dissolve, 1.0f, 1e-6);
}

TEST_F(loadlws_f, WaitsOfAnIncludingSceneFileCountInTheLightWaveFrames) {
  files.files["moving.lws"] = "LWSC 1\nFrameStep 1\nFramesPerSecond 20\nLastFrame 100\n"
                              "AddNullObject a\n" +
                              Moving("ObjectMotion");
  files.files["show.scn"] = "SCENE\nIncludeScene moving.lws\nWaitFor 45\nLoadObject box.lwo\n";
  LoadInto(&scene, "show.scn", &renderer);
  ASSERT_EQ(scene.clocks.Count(), 1);
  EXPECT_EQ(scene.objects.Count(), 1);
  // 2 s are frame 40 at 20 frames a second: still waiting; 2.25 s are frame 45.
  PlayAt(2.0f);
  scene.Step();
  EXPECT_EQ(scene.objects.Count(), 1);
  PlayAt(2.25f);
  scene.Step();
  EXPECT_EQ(scene.objects.Count(), 2);
}

TEST_F(loadlws_f, SceneFilesThatOpenThemselvesEndInAMessage) {
  files.files["self.lws"] = "LWSC 1\nLoadObject self.lws\n";
  files.files["self.scn"] = "SCENE\nIncludeScene self.scn\n";
  files.files["ring.scn"] = "SCENE\nLoadObject ring.lws\n";
  files.files["ring.lws"] = "LWSC 1\nLoadObject box.lwo\nLoadObject ring.scn\n";
  // Waiting first, a script may include its own file: it is no longer loading then.
  files.files["later.scn"] = "SCENE\nWaitFor 1\nIncludeScene later.scn\n";
  struct {
    const char *file, *error;
  } cases[] = {
      {"self.lws", "K7R|self.lws|Scene file includes itself!"},
      {"self.scn", "K7R|self.scn|Scene file includes itself!"},
      {"ring.scn", "K7R|ring.scn|Scene file includes itself!"},
      {"later.scn", "no error"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    scene_c fresh("fresh");
    EXPECT_EQ(FatalErrorOf([&] { LoadInto(&fresh, c.file, &renderer); }), c.error);
  }
}

TEST_F(loadlws_f, EveryTruncationEndsInAMessageOrLoads) {
  const std::string text =
      "LWSC\n1\nFirstFrame 1\nLastFrame 60\nFrameStep 1\nLoadObject box.lwo\n" +
      Moving("ObjectMotion") +
      "Metamorph (envelope) 1 2 0 0 0 0 0 0 1 30 0 0 0 0 EndBehavior 2\nMorphTarget 3\n"
      "AddNullObject hub\nParentObject 1\nLoadObject box.lwo\nAmbientColor 10 20 30\nLightName "
      "Sun\n" +
      Moving("LightMotion") +
      "LightColor 255 255 255\nLightType 1\nLensFlare 1\nLensFlareOptions 7\n"
      "FlareIntensity 0.4\nShowCamera 1 0\nTargetObject 2\nZoomFactor 3\nFogType 1\n"
      "FogMinDist 1\nFogMaxDist 9\n";
  for (size_t length = 0; length < text.size(); length++) {
    files.files["cut.lws"] = text.substr(0, length);
    scene_c fresh("fresh");
    const std::string error = FatalErrorOf([&] {
      LoadInto(&fresh, "cut.lws", &renderer);
      fresh.SetTime(0.5f);
      fresh.EvaluateClocks();
    });
    if (error == "no error")
      continue;
    SCOPED_TRACE(length);
    EXPECT_TRUE(error == "K7R|cut.lws|Unknown file format!" ||
                error == "K7R|cut.lws|Invalid file version!" ||
                error == "K7R|cut.lws|Unexpected end of file!" ||
                error == "K7R|cut.lws|Invalid number of information channels!" ||
                error == "K7R|cut.lws|Invalid number of keyframes!" ||
                error == "K7R|cut.lws|Unable to determine end behavior!" ||
                error == "K7R|(none)|Cannot find object!" ||
                error.find("|File does not exist!") != std::string::npos)
        << error;
  }
}

} // namespace
