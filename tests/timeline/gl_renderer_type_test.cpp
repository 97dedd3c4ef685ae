// The "GL_RENDERER" object type of the timeline: its parameters, and a real player that shows
// a renderer object while music plays.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/script.h"
#include "tests/support/demo_run.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"
#include "tests/support/music_files.h"
#include "timeline/demo.h"
#include "timeline/gl_renderer_type.h"

namespace {

// Reads the parameters of the one line of a script.
gl_renderer_params_c Params(const std::string &line) {
  memory_files_c memory;
  memory.files["line.dem"] = line + "\n";
  script_c script("line.dem");
  script.NextCommand();
  return ReadGlRendererParams(script);
}

TEST(GlRendererType, ParametersByNameOrAliasWithTheirDefaults) {
  struct {
    const char *line;
    gl_renderer_params_c expected;
  } cases[] = {
      {"AddObject r GL_RENDERER", {0, 0, 0, 0, -1.0f, -1.0f, -1, -1, -1, -1, -1, -1}},
      {"AddObject r GL_RENDERER WIDTH=800 HEIGHT=600 COLOR_BITS=16 DEPTH_BITS=24 NEAR_CLIP=0.25 "
       "FAR_CLIP=900 SPECULAR_MAP_SIZE=128 FLARE_SIZE=64 MIPMAPPING=0 FILTERING=1 "
       "SPECULAR_MAPS=0 TEXTURE_PACKING=OPTIMAL",
       {800, 600, 16, 24, 0.25f, 900.0f, 128, 64, 0, 1, 0, 2}},
      {"AddObject r GL_RENDERER w=640 h=480 bpp=32 depth=16 near=1.5 far=50 specmap=32 flare=128 "
       "mip=1 filt=0 specmaps=1 packing=smallest_size",
       {640, 480, 32, 16, 1.5f, 50.0f, 32, 128, 1, 0, 1, 3}},
      {"AddObject r GL_RENDERER PACKING=Default",
       {0, 0, 0, 0, -1.0f, -1.0f, -1, -1, -1, -1, -1, 0}},
      {"AddObject r GL_RENDERER TEXTURE_PACKING=best_quality W=1024",
       {1024, 0, 0, 0, -1.0f, -1.0f, -1, -1, -1, -1, -1, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    gl_renderer_params_c p = Params(c.line);
    const gl_renderer_params_c &e = c.expected;
    EXPECT_EQ(p.width, e.width);
    EXPECT_EQ(p.height, e.height);
    EXPECT_EQ(p.color_bits, e.color_bits);
    EXPECT_EQ(p.depth_bits, e.depth_bits);
    EXPECT_FLOAT_EQ(p.near_clip, e.near_clip);
    EXPECT_FLOAT_EQ(p.far_clip, e.far_clip);
    EXPECT_EQ(p.specular_map_size, e.specular_map_size);
    EXPECT_EQ(p.flare_size, e.flare_size);
    EXPECT_EQ(p.mipmapping, e.mipmapping);
    EXPECT_EQ(p.filtering, e.filtering);
    EXPECT_EQ(p.specular_maps, e.specular_maps);
    EXPECT_EQ(p.texture_packing, e.texture_packing);
  }
}

TEST(GlRendererType, AnUnknownPackingWordFailsBeforeTheRendererIsMade) {
  // The timeline has no window here: making a renderer could not succeed, so the error must
  // come first.
  demo_c::AddObjectType("GL_RENDERER", CreateGlRenderer);
  memory_files_c memory;
  memory.files["k-vale.dem"] = "DEMO\nAddObject r GL_RENDERER W=640 H=480 PACKING=Fastest\n";
  EXPECT_EQ(FatalErrorOf([] { demo_c demo({}, "k-vale.dem"); }),
            "DEMO|Fastest|Unknown texture packing method!");
}

// The player shows a renderer object playing a scene while music plays, and ends when the script
// does. Nothing is stored in the scratch settings, so the renderer draws in the window as it is.
TEST(GlRendererType, PlayerShowsAScenePlayedBesideTheMusic) {
  demo_run_c demo;
  std::string mp3 = demo.Path("music.mp3");
  ASSERT_TRUE(MakeMp3(mp3, 22050, 1, 2.0));
  demo.Write("music.mp3", ReadFileBytes(mp3));
  demo.Write("scenes\\intro.scn", "SCENE\n");
  player_result_c result = demo.Play("DEMO\n"
                                     "AddObject video GL_RENDERER MIP=0 PACKING=OPTIMAL\n"
                                     "AddObject video intro SCENE scenes\\intro.scn\n"
                                     "AddObject music MP3_PLAYER music.mp3\n"
                                     "AddEvent music start PLAY\n"
                                     "AddEvent video intro show PLAY\n"
                                     "Wait 0.5\n"
                                     "RemoveEvent video intro show\n"
                                     "Wait 0.5\n",
                                     "XDG_CONFIG_HOME='" + demo.Path("config") + "'");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_GE(result.seconds, 1.0);
  EXPECT_LT(result.seconds, 10.0);
}

} // namespace
