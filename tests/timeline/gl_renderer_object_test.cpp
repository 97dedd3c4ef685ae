// The renderer's demo objects: scenes played by events (through the OpenGL call recorder), and
// the renderer object itself on a real window (xvfb-run in headless runs).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/gl_context.h"
#include "platform/video.h"
#include "platform/window.h"
#include "scene/envelope.h"
#include "scene/scene.h"
#include "scene/vecmath.h"
#include "script/script.h"
#include "tests/render/recorded_gl_renderer.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"
#include "timeline/gl_renderer_object.h"

namespace {

using scene_object_c = gl_renderer_object_c::scene_object_c;

// One DEMO script line, read and positioned as the timeline hands lines to objects. The script
// holds its text, so files that the line names come from the file access of the test.
class line_c {
public:
  explicit line_c(const std::string &text) {
    memory_files_c files;
    files.files["line.dem"] = text + "\n";
    script.reset(new script_c("line.dem"));
    script->NextCommand();
  }
  operator script_c &() { return *script; }

private:
  std::unique_ptr<script_c> script;
};

// How many times the recorder saw the colour buffer cleared.
int CountClears(const gl_recorder_c &recorder) {
  int count = 0;
  for (const std::string &call : recorder.calls)
    if (call.rfind("glClear(", 0) == 0)
      count++;
  return count;
}

// An empty scene with one frame clock at 30 frames a second that runs far past the test.
class scene_object_f : public ::testing::Test {
protected:
  scene_object_f() {
    std::unique_ptr<scene_c> scene(new scene_c("played"));
    clock = new frame_clock_c("clock");
    clock->last_frame = 100000;
    scene->clocks.Append(clock);
    scene->Prepare();
    object.reset(new scene_object_c("s", std::move(scene), &renderer));
  }

  // One tick as the timeline runs it: draw, then advance by a tenth of a second (3 frames).
  int Tick() {
    recorder.calls.clear();
    EXPECT_TRUE(object->Update());
    object->Advance(0.1f);
    return CountClears(recorder);
  }

  gl_recorder_c recorder;
  recorded_gl_renderer_c renderer;
  frame_clock_c *clock; // owned by the scene
  std::unique_ptr<scene_object_c> object;
};

TEST_F(scene_object_f, EachPlayEventDrawsAndAdvancesTheSceneOnce) {
  // Not played: neither drawn nor advanced, and not active.
  EXPECT_EQ(Tick(), 0);
  EXPECT_FLOAT_EQ(clock->current_frame, 0.0f);
  EXPECT_FALSE(object->Advance(0.0f));

  object->AddEvent(line_c("AddEvent r s first play"));
  object->AddEvent(line_c("AddEvent r s second PLAY"));
  EXPECT_EQ(Tick(), 2);
  EXPECT_FLOAT_EQ(clock->current_frame, 6.0f); // two events, twice the speed

  // With one of the two gone the scene plays on at normal speed.
  object->RemoveEvent(line_c("RemoveEvent r s FIRST"));
  ASSERT_EQ(object->GetEvents().Count(), 1);
  EXPECT_STREQ(object->GetEvents().Head()->GetName(), "second");
  EXPECT_EQ(Tick(), 1);
  EXPECT_FLOAT_EQ(clock->current_frame, 9.0f);

  // Stopped, it stays where it was; a new event goes on from there.
  object->RemoveEvent(line_c("RemoveEvent r s second"));
  EXPECT_EQ(Tick(), 0);
  EXPECT_FLOAT_EQ(clock->current_frame, 9.0f);
  object->AddEvent(line_c("AddEvent r s again PLAY"));
  EXPECT_EQ(Tick(), 1);
  EXPECT_FLOAT_EQ(clock->current_frame, 12.0f);
}

TEST_F(scene_object_f, AFinishedSceneIsNoLongerActive) {
  clock->last_frame = 4;
  clock->SetRepeat(false);
  object->AddEvent(line_c("AddEvent r s e PLAY"));
  EXPECT_TRUE(object->Advance(0.1f));  // frame 3
  EXPECT_FALSE(object->Advance(0.1f)); // frame 6: past the end
}

TEST_F(scene_object_f, BadEventLinesChangeNothing) {
  object->AddEvent(line_c("AddEvent r s e PLAY"));
  struct {
    const char *line, *error;
  } cases[] = {
      {"AddEvent r s e2 STOP", "DEMO|STOP|Unknown event!"},
      {"RemoveEvent r s missing", "DEMO|missing|Event not found!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    line_c line(c.line);
    EXPECT_EQ(FatalErrorOf([&] {
                if (std::string(c.line).rfind("AddEvent", 0) == 0)
                  object->AddEvent(line);
                else
                  object->RemoveEvent(line);
              }),
              c.error);
    ASSERT_EQ(object->GetEvents().Count(), 1);
    EXPECT_STREQ(object->GetEvents().Head()->GetName(), "e");
  }
}

// Points the settings store at a scratch directory for the test's lifetime.
class scratch_settings_c {
public:
  scratch_settings_c() {
    char pattern[] = "/tmp/kvale-robj-XXXXXX";
    dir = mkdtemp(pattern);
    if (const char *config = std::getenv("XDG_CONFIG_HOME"))
      saved = config;
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  ~scratch_settings_c() {
    if (saved.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    std::filesystem::remove_all(dir);
  }
  // Stores the display values the setup dialog would store; a negative value is left out.
  void Store(int32_t width, int32_t height, int32_t color_bits, int32_t depth_bits) {
    std::filesystem::create_directories(dir + "/oskvar");
    std::ofstream out(dir + "/oskvar/user.reg", std::ios::binary);
    out << "[Software\\Oskvar\\K-Vale\\K7R OpenGL Renderer]\n";
    const char *names[] = {"Width", "Height", "ColorBits", "DepthBits"};
    int32_t values[] = {width, height, color_bits, depth_bits};
    for (int i = 0; i < 4; i++)
      if (values[i] >= 0)
        out << '"' << names[i] << "\"=dword:" << std::hex << values[i] << std::dec << '\n';
  }

private:
  std::string dir;
  std::string saved;
};

TEST(gl_renderer_object, StoredDisplaySettingsCountWhenTheScriptGivesNoMode) {
  struct {
    const char *name;
    int32_t stored[4]; // -1: not stored
    gl_display_config_c given, expected;
  } cases[] = {
      {"nothing stored keeps what the script asks for",
       {-1, -1, -1, -1},
       {0, 0, 16, 24},
       {0, 0, 16, 24}},
      {"a stored mode replaces all four values",
       {640, 480, 32, 16},
       {0, 0, 16, 24},
       {640, 480, 32, 16}},
      {"a width without a height is discarded",
       {640, 480, 32, 16},
       {800, 0, 16, 24},
       {640, 480, 32, 16}},
      {"a stored current mode is 0 like any stored value",
       {0, 0, 0, 0},
       {0, 600, 16, 24},
       {0, 0, 0, 0}},
      {"a full mode in the script wins over the store",
       {640, 480, 32, 16},
       {800, 600, 0, 0},
       {800, 600, 0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    scratch_settings_c settings;
    settings.Store(c.stored[0], c.stored[1], c.stored[2], c.stored[3]);
    gl_display_config_c display = gl_renderer_object_c::DisplayFor("K-Vale", c.given);
    EXPECT_EQ(display.width, c.expected.width);
    EXPECT_EQ(display.height, c.expected.height);
    EXPECT_EQ(display.color_bits, c.expected.color_bits);
    EXPECT_EQ(display.depth_bits, c.expected.depth_bits);
  }
}

// Renderer objects on a real window, with the settings store in a scratch directory.
class gl_renderer_object_f : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartVideo()) << "no connection to the X server"; }
  static void TearDownTestSuite() { StopVideo(); }

  gl_renderer_object_f() : window("K-Vale test") {}

  // A renderer object with the display values given and everything else left to the renderer.
  std::unique_ptr<gl_renderer_object_c> Make(int32_t width, int32_t height) {
    gl_renderer_params_c params;
    params.width = width;
    params.height = height;
    params.depth_bits = 16;
    return std::unique_ptr<gl_renderer_object_c>(
        new gl_renderer_object_c("r", &window, "K-Vale", params));
  }

  scratch_settings_c settings;
  window_c window;
};

TEST_F(gl_renderer_object_f, AModeMakesTheFullScreenRendererAndNoModeTheWindowedOne) {
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  {
    SCOPED_TRACE("nothing stored, no mode given");
    std::unique_ptr<gl_renderer_object_c> object = Make(0, 0);
    ASSERT_NE(dynamic_cast<windowed_gl_renderer_c *>(object->GetRenderer()), nullptr);
    EXPECT_EQ(object->GetRenderer()->GetWidth(), window.GetWidth());
    EXPECT_EQ(object->GetRenderer()->GetHeight(), window.GetHeight());
  }
  {
    SCOPED_TRACE("the desktop mode stored, only a width given");
    settings.Store(desktop.w, desktop.h, 24, 16);
    std::unique_ptr<gl_renderer_object_c> object = Make(desktop.w + 1, 0);
    ASSERT_NE(dynamic_cast<fullscreen_gl_renderer_c *>(object->GetRenderer()), nullptr);
    EXPECT_EQ(object->GetRenderer()->GetWidth(), desktop.w);
    EXPECT_EQ(object->GetRenderer()->GetHeight(), desktop.h);
    EXPECT_TRUE(SDL_GetWindowFlags(window.GetSDLWindow()) & SDL_WINDOW_FULLSCREEN);
    object.reset();
    // The renderer went with the object and gave the desktop back.
    EXPECT_FALSE(SDL_GetWindowFlags(window.GetSDLWindow()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  }
}

TEST_F(gl_renderer_object_f, OnlyGivenValuesChangeTheConfiguration) {
  const uint8_t mip = render_config_c::QUALITY_MIPMAPPING;
  const uint8_t filt = render_config_c::QUALITY_FILTERING;
  const uint8_t spec = render_config_c::QUALITY_SPECULAR_MAPS;
  struct {
    const char *name;
    float near_clip, far_clip;
    int32_t specular_map_size, flare_size, mipmapping, filtering, specular_maps, packing;
    // expected
    float near_result, far_result;
    int32_t specular_map_result, flare_result;
    uint8_t flags, packing_result;
  } cases[] = {
      // The window's 24-bit format makes best-quality packing the renderer's own choice.
      {"nothing given", -1, -1, -1, -1, -1, -1, -1, -1, 0.5f, 0.0f, 64, 256,
       uint8_t(mip | filt | spec), render_config_c::PACKING_BEST_QUALITY},
      {"everything given", 2.0f, 500.0f, 128, 64, 0, 1, 0, 3, 2.0f, 500.0f, 128, 64, filt,
       render_config_c::PACKING_SMALLEST_SIZE},
      {"zero sizes and planes are given values", 0.0f, 0.0f, 0, 0, 1, 0, 7, 0, 0.0f, 0.0f, 0, 0,
       uint8_t(mip | spec), render_config_c::PACKING_DEFAULT},
      {"negative flags keep the defaults", -1, -1, -1, -1, -5, 0, -1, 2, 0.5f, 0.0f, 64, 256,
       uint8_t(mip | spec), render_config_c::PACKING_OPTIMAL},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gl_renderer_params_c params;
    params.color_bits = 24;
    params.depth_bits = 16;
    params.near_clip = c.near_clip;
    params.far_clip = c.far_clip;
    params.specular_map_size = c.specular_map_size;
    params.flare_size = c.flare_size;
    params.mipmapping = c.mipmapping;
    params.filtering = c.filtering;
    params.specular_maps = c.specular_maps;
    params.texture_packing = c.packing;
    gl_renderer_object_c object("r", &window, "K-Vale", params);
    const gl_renderer_c &renderer = *object.GetRenderer();
    ASSERT_GE(renderer.GetColorBits(), 24);
    EXPECT_FLOAT_EQ(renderer.near_clip, c.near_result);
    EXPECT_FLOAT_EQ(renderer.far_clip, c.far_result);
    EXPECT_EQ(renderer.specular_map_size, c.specular_map_result);
    EXPECT_EQ(renderer.flare_size, c.flare_result);
    EXPECT_EQ(int(renderer.quality_flags), int(c.flags));
    EXPECT_EQ(int(renderer.texture_packing), int(c.packing_result));
  }
}

TEST_F(gl_renderer_object_f, BadLinesChangeNothing) {
  std::unique_ptr<gl_renderer_object_c> object = Make(0, 0);
  struct {
    const char *line, *error;
  } cases[] = {
      {"AddObject r s MODEL s.scn", "DEMO|MODEL|Unknown object!"},
      {"AddEvent r elsewhere e PLAY", "DEMO|elsewhere|Object not found!"},
      {"RemoveEvent r elsewhere e", "DEMO|elsewhere|Object not found!"},
      // A scene that cannot be loaded is not kept.
      {"AddObject r s SCENE missing.scn", "FSHELL|missing.scn|File does not exist!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    line_c line(c.line);
    std::string command = c.line;
    EXPECT_EQ(FatalErrorOf([&] {
                if (command.rfind("AddObject", 0) == 0)
                  object->AddObject(line);
                else if (command.rfind("AddEvent", 0) == 0)
                  object->AddEvent(line);
                else
                  object->RemoveEvent(line);
              }),
              c.error);
    EXPECT_EQ(object->GetSceneObjects().Count(), 0);
  }
}

TEST_F(gl_renderer_object_f, ScenesAreLoadedByTheirLinesAndFoundByName) {
  std::unique_ptr<gl_renderer_object_c> object = Make(0, 0);
  memory_files_c memory;
  memory.files["intro.scn"] = "SCENE\n";
  memory.files["outro.scn"] = "SCENE\n";
  object->AddObject(line_c("AddObject r intro scene intro.scn"));
  object->AddObject(line_c("AddObject r outro SCENE outro.scn"));
  ASSERT_EQ(object->GetSceneObjects().Count(), 2);
  auto *intro = static_cast<scene_object_c *>(object->GetSceneObjects().Head());
  auto *outro = static_cast<scene_object_c *>(object->GetSceneObjects().Tail());
  EXPECT_STREQ(intro->GetName(), "intro");
  EXPECT_STREQ(intro->GetScene()->GetName(), "intro.scn");

  // Events go to the scene object the line names, in any letter case.
  object->AddEvent(line_c("AddEvent r OUTRO show PLAY"));
  EXPECT_EQ(intro->GetEvents().Count(), 0);
  EXPECT_EQ(outro->GetEvents().Count(), 1);
  EXPECT_TRUE(object->Update());
  EXPECT_TRUE(object->Advance(0.1f));
  object->RemoveEvent(line_c("RemoveEvent r outro SHOW"));
  EXPECT_EQ(outro->GetEvents().Count(), 0);
  EXPECT_FALSE(object->Advance(0.1f));
}

// Notes the frames that buffer swaps show: how many, and the colour of one pixel of the last.
class frame_log_c : public gl_frame_sink_c {
public:
  void Frame(int32_t width, int32_t, const uint8_t *rgb) override {
    frames++;
    const uint8_t *pixel = rgb + 3 * (10 * width + 10);
    color = (uint32_t(pixel[0]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[2];
  }
  int frames = 0;
  uint32_t color = 0;

private:
  gl_frame_sink_scope_c installed{this};
};

TEST_F(gl_renderer_object_f, EveryUpdateShowsTheFrameEvenWithNothingPlayed) {
  std::unique_ptr<gl_renderer_object_c> object = Make(0, 0);
  gl_renderer_c &renderer = *object->GetRenderer();
  renderer.ClearScreen(vec3_c(1.0f, 0.0f, 0.0f));
  frame_log_c shown;
  const uint32_t swaps = GetGLSwapCount();
  EXPECT_TRUE(object->Update());
  EXPECT_EQ(GetGLSwapCount(), swaps + 1);
  EXPECT_EQ(shown.frames, 1);
  EXPECT_EQ(shown.color, 0xFF0000u);   // the red frame is the one shown
  EXPECT_FALSE(object->Advance(0.1f)); // nothing plays
}

} // namespace
