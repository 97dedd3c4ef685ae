// LightWave scenes of versions 2 to 5: the version check, the version-2 channel lists, the
// envelope blocks of later versions with their span shapes and behaviours, item ids, layers and
// the later keywords, every error of the new layouts, and real files of Debian's
// assimp-testmodels played at frames whose positions are worked out by hand from their keys.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "files/fshell.h"
#include "loaders/open_item.h"
#include "render/headless_renderer.h"
#include "scene/camera.h"
#include "scene/envelope.h"
#include "scene/flare_params.h"
#include "scene/light.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/fatal_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_files.h"

namespace {

// One channel as a version-3 envelope block.
std::string Block(int channel, const std::string &keys, const char *behaviours = "1 1") {
  int count = 0;
  for (size_t at = keys.find("Key"); at != std::string::npos; at = keys.find("Key", at + 1))
    count++;
  return "Channel " + std::to_string(channel) + "\n{ Envelope\n  " + std::to_string(count) + "\n" +
         keys + "  Behaviors " + behaviours + "\n}\n";
}

// A motion of nine channels: x from the given keys, the rest still (scale 1).
std::string Motion(const char *keyword, const std::string &x_keys, const char *behaviours) {
  std::string text = std::string(keyword) + "\nNumChannels 9\n" + Block(0, x_keys, behaviours);
  for (int channel = 1; channel < 9; channel++)
    text +=
        Block(channel, channel >= 6 ? "  Key 1 0 0 0 0 0 0 0 0\n" : "  Key 0 0 0 0 0 0 0 0 0\n");
  return text;
}

// A headless renderer that keeps the parameter record of every flare picture it makes.
class flare_renderer_c : public headless_renderer_c {
public:
  texture_c *CreateFlareTexture(const flare_params_c &params) override {
    made.push_back(params);
    return headless_renderer_c::CreateFlareTexture(params);
  }
  std::vector<flare_params_c> made;
};

class lws_versions_f : public ::testing::Test {
protected:
  lws_versions_f() : scene("stage") {
    files.files["box.lwo"] =
        Form(SurfaceNamesChunk({"Skin"}) + PointsChunk({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}) +
             PolygonsChunk({{{0, 1, 2}, 1}}));
  }
  void Load(int version, const std::string &text) {
    files.files["scene.lws"] = "LWSC\n" + std::to_string(version) + "\n\n" + text;
    LoadInto(&scene, "scene.lws", &renderer);
  }
  std::string ErrorOf(int version, const std::string &text) {
    scene_c fresh("fresh");
    files.files["scene.lws"] = "LWSC\n" + std::to_string(version) + "\n\n" + text;
    return FatalErrorOf([&] { LoadInto(&fresh, "scene.lws", &renderer); });
  }
  // The scene at a frame of its 30-frame clock.
  void PlayAtFrame(double frame) {
    scene.SetTime(float(frame / 30.0));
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

TEST_F(lws_versions_f, VersionsOneToFiveAreReadAndOthersNamed) {
  for (int version = 1; version <= 5; version++) {
    SCOPED_TRACE(version);
    EXPECT_EQ(ErrorOf(version, "AddNullObject hub\n"), "no error");
  }
  const struct {
    const char *version;
    const char *error;
  } cases[] = {
      {"6", "K7R|scene.lws|Invalid file version 6 (LightWave scenes of versions 1 to 5 are read)!"},
      {"0", "K7R|scene.lws|Invalid file version 0 (LightWave scenes of versions 1 to 5 are read)!"},
      {"-3", "K7R|scene.lws|Invalid file version -3 (LightWave scenes of versions 1 to 5 are "
             "read)!"},
      {"three", "K7R|scene.lws|Invalid file version three (LightWave scenes of versions 1 to 5 "
                "are read)!"},
      // A long word is cut to its first sixteen characters.
      {"12345678901234567890", "K7R|scene.lws|Invalid file version 1234567890123456 (LightWave "
                               "scenes of versions 1 to 5 are read)!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.version);
    scene_c fresh("fresh");
    files.files["scene.lws"] = std::string("LWSC\n") + c.version + "\n";
    EXPECT_EQ(FatalErrorOf([&] { LoadInto(&fresh, "scene.lws", &renderer); }), c.error);
  }
}

// Version 2: each channel's key count and keys (value, seconds, span type, tension, continuity,
// bias), angles in degrees, then a pre and a post behaviour for each channel.
TEST_F(lws_versions_f, VersionTwoChannelListsAndTheirBehaviours) {
  Load(2, "FirstFrame 1\nLastFrame 120\nFrameStep 1\nFramesPerSecond 30\nLoadObject box.lwo\n"
          "ObjectMotion (unnamed)\n  9\n"
          "  2\n  0 0 2 0 0 0\n  3 1 2 0 0 0\n" // x: 0 at frame 0, 3 at frame 30
          "  1\n  5 0 2 0 0 0\n  1\n  0 0 2 0 0 0\n"
          "  2\n  0 0 2 0 0 0\n  90 1 2 1 0 0\n" // heading: 0 to 90 degrees, tension 1
          "  1\n  0 0 2 0 0 0\n  1\n  0 0 2 0 0 0\n"
          "  1\n  1 0 2 0 0 0\n  1\n  1 0 2 0 0 0\n  1\n  1 0 2 0 0 0\n"
          "Pre/PostBehavior 1 2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n");
  object_c *box = scene.objects.Head();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->position.y, 5.0f);
  ASSERT_EQ(scene.clocks.Count(), 1);
  EXPECT_EQ(scene.clocks.Head()->Functions().Count(), 2);
  // Two keys of Kochanek-Bartels defaults: the straight line, whose tangents are the difference.
  PlayAtFrame(15);
  EXPECT_NEAR(box->position.x, 1.5f, 1e-5f);
  // Tension 1 at the last key of the heading: leaving b * d = 90 degrees, arriving 0; at t = 0.5
  // 0.5 * 90 + 0.125 * 90 degrees.
  EXPECT_NEAR(box->heading, float(56.25 * 3.141592653589793 / 180), 1e-5f);
  PlayAtFrame(30);
  EXPECT_NEAR(box->position.x, 3.0f, 1e-5f);
  // x repeats after its last key (post behaviour 2); the heading holds (1).
  PlayAtFrame(45);
  EXPECT_NEAR(box->position.x, 1.5f, 1e-4f);
  EXPECT_NEAR(box->heading, float(3.141592653589793 / 2), 1e-5f);
}

// Version 3 and later: one "{ Envelope" block per channel with LightWave 6 keys, times in
// seconds on the file's frames per second.
TEST_F(lws_versions_f, EnvelopeBlocksDriveTheirChannels) {
  Load(5, "FirstFrame 1\nLastFrame 120\nFrameStep 1\nFramesPerSecond 24\n"
          "LoadObjectLayer 1 10000000 box.lwo\n" +
              Motion("ObjectMotion",
                     "  Key 0 0 3 0 0 0 0 0 0\n  Key 12 0.5 3 0 0 0 0 0 0\n"
                     "  Key 0 1 4 0 0 0 0 0 0\n",
                     "1 4"));
  object_c *box = scene.objects.Head();
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->GetName(), "box.lwo");
  const frame_clock_c *clock = scene.clocks.Head();
  ASSERT_NE(clock, nullptr);
  const envelope_c *x = static_cast<const envelope_c *>(clock->Functions().Head());
  EXPECT_EQ(clock->Functions().Count(), 1); // the one-key channels are constants
  EXPECT_EQ(x->GetFlags(), envelope_c::SPANS);
  EXPECT_EQ(x->Key(1).frame, 12.0);
  EXPECT_EQ(x->Key(2).shape, SPAN_STEPPED);
  EXPECT_EQ(x->PostBehaviour(), BEHAVIOUR_OFFSET_REPEAT);
  EXPECT_EQ(box->scale.x, 1.0f);
  // The clock runs at 24 frames a second here: frame 6 is a quarter second.
  const struct {
    float seconds, x;
  } cases[] = {
      {0.25f, 6},  // half way up the linear span
      {0.5f, 12},  // on the key
      {0.75f, 12}, // the stepped span holds it
      {1.25f, 6},  // offset repeat: frame 30 is frame 6 of the second round, offset by 0
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.seconds);
    scene.SetTime(c.seconds);
    scene.EvaluateClocks();
    EXPECT_NEAR(box->position.x, c.x, 1e-4f);
  }
}

// Key times in seconds become frames of the file, so an including scene command file waits in
// the frames it always did, and the motion reaches its keys when the seconds say.
TEST_F(lws_versions_f, WaitsOfAnIncludingSceneFileCountInTheFilesFrames) {
  files.files["moving.lws"] =
      "LWSC\n5\nFrameStep 1\nFramesPerSecond 20\nLastFrame 100\nAddNullObject a\n" +
      Motion("ObjectMotion", "  Key 0 0 3 0 0 0 0 0 0\n  Key 4 2 3 0 0 0 0 0 0\n", "1 1");
  files.files["show.scn"] = "SCENE\nIncludeScene moving.lws\nWaitFor 45\nLoadObject box.lwo\n";
  LoadInto(&scene, "show.scn", &renderer);
  ASSERT_EQ(scene.objects.Count(), 1);
  object_c *a = scene.objects.Head();
  // 2 s are frame 40 at 20 frames a second: the last key, and still waiting; 2.25 s are frame 45.
  scene.SetTime(1.0f);
  scene.EvaluateClocks();
  EXPECT_NEAR(a->position.x, 2.0f, 1e-5f);
  scene.SetTime(2.0f);
  scene.EvaluateClocks();
  scene.Step();
  EXPECT_NEAR(a->position.x, 4.0f, 1e-5f);
  EXPECT_EQ(scene.objects.Count(), 1);
  scene.SetTime(2.25f);
  scene.EvaluateClocks();
  scene.Step();
  EXPECT_EQ(scene.objects.Count(), 2);
}

TEST_F(lws_versions_f, ItemIdsLinkObjectsAndLightsAfterTheWholeFile) {
  files.files["Objects\\box.lwo"] = files.files["box.lwo"];
  Load(3, "AddNullObject 10000000 Hub Of All\nParentItem 20000000\n"
          "LoadObjectLayer 1 Objects/box.lwo\nParentItem 10000000\nTargetItem 10000002\n"
          "LoadObjectLayer 2 Objects/box.lwo\n"
          "AddLight 20000000\nLightName Key Light\nParentItem 10000002\n"
          "AddCamera 30000000\nCameraName Camera\nShowCamera 1 -1 0 0 0\nTargetItem 10000001\n");
  const std::vector<object_c *> objects = Objects();
  ASSERT_EQ(objects.size(), 3u);
  object_c *hub = objects[0], *box = objects[1], *layer = objects[2];
  light_c *light = scene.lights.Head();
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(hub->GetName(), "Hub Of All");
  EXPECT_STREQ(light->GetName(), "Key Light");
  EXPECT_EQ(hub->parent, light);
  EXPECT_EQ(box->parent, hub);
  EXPECT_EQ(box->target, layer);
  EXPECT_EQ(light->parent, layer);
  EXPECT_EQ(scene.cameras.Head()->target, box);
  // The file's second layer: its geometry came with the first, it keeps a place of its own.
  EXPECT_STREQ(box->GetName(), "Objects\\box.lwo"); // the engine's separator
  EXPECT_STREQ(layer->GetName(), "Objects\\box.lwo");
  EXPECT_EQ(typeid(*layer), typeid(object_c));
  EXPECT_NE(typeid(*box), typeid(object_c));
}

TEST_F(lws_versions_f, LaterKeywordsOfLightsAndTheScene) {
  Load(4, "LastFrame 60\nAmbientColor 0.5 0.25 1\nAmbientIntensity 0.125\n"
          "FogType 1\nFogMinDistance 2\nFogMaxDistance 12\n"
          "AddNullObject Hub\nPivotPosition 1 2 3\n"
          "AddLight 20000000\nLightName Spot\nLightColor 1 0.5 0\nLightIntensity 0.75\n"
          "LensFlare 1\nFlareRingColor 1 0.5 nan\n"
          "LightType 2\nLightConeAngle 30\nLightFalloffType 1\nLightRange 9\n"
          "AddLight 20000001\nLightName Area\nLightType 4\n"
          "AddLight 20000002\nLightName Dimmer\nLightType 1\nLightIntensity (envelope)\n" +
              Block(0, "  Key 1 0 3 0 0 0 0 0 0\n  Key 0 1 3 0 0 0 0 0 0\n").substr(10));
  EXPECT_EQ(scene.ambient_color.y, 0.25f);
  EXPECT_EQ(scene.ambient_intensity, 0.125f);
  ASSERT_NE(scene.GetFog(), nullptr);
  EXPECT_EQ(scene.GetFog()->min_distance, 2.0f);
  EXPECT_EQ(scene.GetFog()->max_distance, 12.0f);
  std::vector<light_c *> lights;
  for (light_c *light = scene.lights.Head(); light; light = light->Next())
    lights.push_back(light);
  ASSERT_EQ(lights.size(), 3u);
  const object_c *hub = Objects().back(); // the flare comes first
  EXPECT_STREQ(hub->GetName(), "Hub");
  EXPECT_EQ(hub->GetPivot().z, 3.0f);
  ASSERT_EQ(renderer.made.size(), 1u);
  EXPECT_EQ(renderer.made[0].ring_color, 0xFF8000u); // 1, 0.5 and not a number as bytes
  EXPECT_EQ(lights[0]->color.y, 0.5f);
  EXPECT_EQ(lights[0]->intensity, 0.75f);
  EXPECT_TRUE(lights[0]->flags & light_c::LIGHT_SPOT);
  EXPECT_NEAR(lights[0]->cone_angle, 30 * 0.017453292f, 1e-6f);
  EXPECT_TRUE(lights[0]->flags & light_c::LIGHT_FALLOFF);
  EXPECT_EQ(lights[0]->range, 9.0f);
  EXPECT_TRUE(lights[1]->flags & light_c::LIGHT_POINT); // area lights shine as points
  PlayAtFrame(15);
  EXPECT_NEAR(lights[2]->intensity, 0.5f, 1e-5f);
}

TEST_F(lws_versions_f, ParentsOtherThanObjectsAndLightsAreLeftOutWithAWarning) {
  std::string warnings;
  report_channel_c channel;
  channel.buffer = &warnings;
  std::optional<warning_channel_scope_c> installed;
  installed.emplace(channel);
  Load(5, "AddNullObject a\nParentItem 30000000\nAddNullObject b\nTargetItem 4001000A\n");
  EXPECT_EQ(scene.objects.Head()->parent, nullptr);
  EXPECT_EQ(scene.objects.Head()->Next()->target, nullptr);
  EXPECT_NE(warnings.find("Only objects and lights are parents or targets!"), std::string::npos)
      << warnings;
}

TEST_F(lws_versions_f, MalformedLayoutsEndInTheLoadersMessages) {
  const std::string motion = "AddNullObject a\nObjectMotion\n";
  const struct {
    const char *name;
    int version;
    std::string text;
    const char *error;
  } cases[] = {
      {"no channel count", 5, motion + "Channels 9\n",
       "K7R|scene.lws|Invalid number of information channels!"},
      {"no channels", 5, motion + "NumChannels 0\n",
       "K7R|scene.lws|Invalid number of information channels!"},
      {"no channel word", 5, motion + "NumChannels 1\n{ Envelope\n",
       "K7R|scene.lws|Invalid number of information channels!"},
      {"no envelope block", 5, motion + "NumChannels 1\nChannel 0\n1\n",
       "K7R|scene.lws|Invalid number of information channels!"},
      {"no keys", 5, motion + "NumChannels 1\nChannel 0\n{ Envelope\n0\nBehaviors 1 1\n}\n",
       "K7R|scene.lws|Invalid number of keyframes!"},
      {"fewer keys than counted", 5,
       motion + "NumChannels 1\nChannel 0\n{ Envelope\n2\nKey 0 0 0 0 0 0 0 0 0\n"
                "Behaviors 1 1\n}\n}\n}\n}\n}\n}\n}\n}\n}\n}\n",
       "K7R|scene.lws|Invalid number of keyframes!"},
      {"two billion keys", 5,
       motion + "NumChannels 1\nChannel 0\n{ Envelope\n2000000000\nKey 0 0 0 0 0 0 0 0 0\n",
       "K7R|scene.lws|Unexpected end of file!"},
      {"no behaviours", 5,
       motion + "NumChannels 1\nChannel 0\n{ Envelope\n1\nKey 0 0 0 0 0 0 0 0 0\nBehave 1 1\n}\n",
       "K7R|scene.lws|Unable to determine end behavior!"},
      {"no closing brace", 5,
       motion + "NumChannels 1\nChannel 0\n{ Envelope\n1\nKey 0 0 0 0 0 0 0 0 0\nBehaviors 1 1\n",
       "K7R|scene.lws|Unexpected end of file!"},
      {"enveloped value without a block", 3, "AmbientIntensity (envelope) 1 2\n",
       "K7R|scene.lws|Invalid number of information channels!"},
      {"parent beyond the objects", 5, "AddNullObject a\nParentItem 10000001\n",
       "K7R|(none)|Cannot find object!"},
      {"parent of no kind", 5, "AddNullObject a\nParentItem 70000000\n",
       "K7R|(none)|Cannot find object!"},
      {"light target beyond the lights", 5, "AddNullObject a\nTargetItem 20000000\n",
       "K7R|(none)|Cannot find object!"},
      {"version 2 without channels", 2, "AddNullObject a\nObjectMotion (unnamed)\n0\n",
       "K7R|scene.lws|Invalid number of information channels!"},
      {"version 2 channel without keys", 2, "AddNullObject a\nObjectMotion (unnamed)\n9\n0\n",
       "K7R|scene.lws|Invalid number of keyframes!"},
      {"version 2 cut inside a key", 2, "AddNullObject a\nObjectMotion (unnamed)\n1\n1\n0 0 2",
       "K7R|scene.lws|Unexpected end of file!"},
      {"version 2 behaviours cut short", 2,
       "AddNullObject a\nObjectMotion (unnamed)\n1\n2\n0 0 2 0 0 0 1 1 2 0 0 0\n"
       "Pre/PostBehavior 1\n",
       "K7R|scene.lws|Unexpected end of file!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.version, c.text), c.error);
  }
}

TEST_F(lws_versions_f, EveryTruncationEndsInAMessageOrLoads) {
  const std::string text =
      "LWSC\n5\nFirstFrame 1\nLastFrame 60\nFrameStep 1\nFramesPerSecond 30\n"
      "LoadObjectLayer 1 10000000 box.lwo\n" +
      Motion("ObjectMotion",
             "  Key 0 0 5 0 0 0.2 1 0 0\n  Key 3 1 5 -0.2 0 0.2 0 0 0\n  Key 1 2 1 0 0 0 1 2 0\n",
             "3 5") +
      "ParentItem 20000000\nAddLight 20000000\nLightName Sun\nLightColor 1 1 1\n"
      "LightIntensity (envelope)\n{ Envelope\n  2\n  Key 1 0 0 0 0 0 0 0 0\n"
      "  Key 0 1 2 0 0 0 1 1 0\n  Behaviors 2 2\n}\nLightType 2\nLightConeAngle 20\n"
      "AddCamera 30000000\nShowCamera 1 -1 0 0 0\nCameraMotion\nNumChannels 6\n" +
      Block(2, "  Key -5 0 0 0 0 0 0 0 0\n  Key -9 2 0 0 0 0 0 0 0\n") + "TargetItem 10000000\n";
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
                error.rfind("K7R|cut.lws|Invalid file version", 0) == 0 ||
                error == "K7R|cut.lws|Unexpected end of file!" ||
                error == "K7R|cut.lws|Invalid number of information channels!" ||
                error == "K7R|cut.lws|Invalid number of keyframes!" ||
                error == "K7R|cut.lws|Unable to determine end behavior!" ||
                error == "K7R|(none)|Cannot find object!" ||
                error.find("|File does not exist!") != std::string::npos)
        << error;
  }
}

// Real scenes of Debian's assimp-testmodels (tests/data/lightwave) with their object, an LWO2
// cube. Frames are on the files' 30 frames a second; the clocks start at frame 1.
class lws_real_files_f : public lws_versions_f {
protected:
  void LoadReal(const char *name) {
    for (const char *file : {name, "simple_cube.lwo"}) {
      files.files[file] =
          ReadFileBytes(std::string(KVALE_SOURCE_DIR "/tests/data/lightwave/") + file);
      ASSERT_FALSE(files.files[file].empty()) << file;
    }
    LoadInto(&scene, name, &renderer);
    ASSERT_EQ(scene.objects.Count(), 1);
    // The cube itself: a mesh of its six faces in triangles.
    mesh_c *cube = dynamic_cast<mesh_c *>(scene.objects.Head());
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->CountFaces(), 12);
  }
  object_c &Cube() { return *scene.objects.Head(); }
};

// Kochanek-Bartels keys of default tension, continuity and bias at frames 0, 20 and 39 (0, 0.667
// and 1.3 s), repeated after the last.
TEST_F(lws_real_files_f, PostRepeat) {
  LoadReal("move_x_post_repeat.lws");
  const double v1 = 2.1381859973436792, v2 = -1.6381832361221313;
  // Frame 10, half way from the first key: leaving the first key d = v1; arriving at the second
  // 20 / 39 * (v2 - v1 + v1); value 0.5 * v1 + 0.125 * leaving - 0.125 * arriving.
  const double arriving = 20.0 / 39.0 * v2;
  const struct {
    double frame, x;
  } cases[] = {
      {10, 0.5 * v1 + 0.125 * v1 - 0.125 * arriving},
      {20, v1},
      {39, v2},
      {59, v1},                                       // repeated: frame 20 of the second round
      {49, 0.5 * v1 + 0.125 * v1 - 0.125 * arriving}, // frame 10 again
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.frame);
    PlayAtFrame(c.frame);
    EXPECT_NEAR(Cube().position.x, c.x, 1e-4);
    EXPECT_EQ(Cube().position.y, 0.0f);
  }
  const light_c *light = scene.lights.Head();
  ASSERT_NE(light, nullptr);
  EXPECT_NEAR(light->heading, 0.78539814f, 1e-6f); // radians in the file
  EXPECT_EQ(scene.cameras.Count(), 1);
}

// x: keys at frames 0, 20, 60; z: at frames 0, 40, 89; both hold their last keys.
TEST_F(lws_real_files_f, Spline) {
  LoadReal("move_xz_spline.lws");
  const double x1 = 2.0153336524963379, x2 = -0.52300345897674561;
  const double z1 = -2.6561167240142822, z2 = -0.11403416842222214;
  // Frame 10: leaving x1, arriving 20 / 60 * (x2 - x1 + x1).
  const double x_at_10 = 0.5 * x1 + 0.125 * x1 - 0.125 * (20.0 / 60.0 * x2);
  const struct {
    double frame, x, z;
  } cases[] = {
      {10, x_at_10, NAN}, {20, x1, NAN}, {40, NAN, z1}, {60, x2, NAN}, {100, x2, z2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.frame);
    PlayAtFrame(c.frame);
    if (!std::isnan(c.x)) {
      EXPECT_NEAR(Cube().position.x, c.x, 1e-4);
    }
    if (!std::isnan(c.z)) {
      EXPECT_NEAR(Cube().position.z, c.z, 1e-4);
    }
  }
}

// 2-D Bezier spans: each key's handles (time and value, relative to the key) make the control
// points of a cubic in (frame, value).
TEST_F(lws_real_files_f, Bezier) {
  LoadReal("move_xz_bezier.lws");
  const double x1 = 1.924918483918713;
  // x from frame 0 to 20: handles 0.22222 s (6.6666 frames) out of the first key up 0.6416,
  // and 6.6666 frames back into the second up 0.0129: the frame at u = 0.5 is 10, the value
  // 0.375 * 0.6416 + 0.375 * (x1 + 0.0129) + 0.125 * x1.
  const double x_at_10 =
      0.375 * 0.64163307824462457 + 0.375 * (x1 + 0.012913536517090266) + 0.125 * x1;
  // z from frame 0 to 40: handles 13.3332 frames out, down 0.8854, and 13.9729 frames back,
  // up 0.0086: at u = 0.5 the frame is 0.375 * 13.3332 + 0.375 * 26.0271 + 0.125 * 40.
  const double z1 = -2.6561167240142822;
  const double z_frame = 0.375 * 0.44444 * 30 + 0.375 * (40 - 0.46576443257676908 * 30) + 5;
  const double z_at_half =
      0.375 * -0.88536338761568067 + 0.375 * (z1 + 0.0086004390920015397) + 0.125 * z1;
  PlayAtFrame(10);
  EXPECT_NEAR(Cube().position.x, x_at_10, 1e-4);
  PlayAtFrame(20);
  EXPECT_NEAR(Cube().position.x, x1, 1e-4);
  PlayAtFrame(z_frame);
  EXPECT_NEAR(Cube().position.z, z_at_half, 1e-4);
  PlayAtFrame(40);
  EXPECT_NEAR(Cube().position.z, z1, 1e-4);
  PlayAtFrame(110); // past both last keys: constant
  EXPECT_NEAR(Cube().position.x, -0.52300345897674561, 1e-4);
  EXPECT_NEAR(Cube().position.z, -0.095800442759067794, 1e-4);
}

// LightWave 5.6's version 2 of the same motion as move_x.lws: keys at 0, 0.6666667 and 1.333333
// seconds, angles in degrees.
TEST_F(lws_real_files_f, VersionTwo) {
  LoadReal("move_x_oldformat_56.lws");
  PlayAtFrame(20);
  EXPECT_NEAR(Cube().position.x, 2.069113, 1e-4);
  EXPECT_NEAR(Cube().position.y, -0.04, 1e-6);
  PlayAtFrame(40);
  EXPECT_NEAR(Cube().position.x, -2.374866, 1e-4);
  const light_c *light = scene.lights.Head();
  ASSERT_NE(light, nullptr);
  EXPECT_NEAR(light->heading, 0.78539816f, 1e-6f);
  EXPECT_NEAR(light->pitch, 35 * 0.017453292f, 1e-6f);
}

} // namespace
