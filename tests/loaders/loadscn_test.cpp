// Scene command files: the header, waits along the scene's time, look-ups, directory scopes,
// every command and its errors, scripts included by scripts, and items added while the scene
// plays, on files held in memory and drawn through the headless renderer.

#include "loaders/loadscn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "loaders/open_item.h"
#include "render/headless_renderer.h"
#include "scene/dots.h"
#include "scene/grid.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/demo_run.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"
#include "tests/support/png_bytes.h"

namespace {

using names_t = std::vector<std::string>;

// A double-sided triangle around the origin in the plane z = 0, so it is drawn from either side.
std::string TriangleObject() {
  return Form(SurfaceNamesChunk({"Skin"}) + PointsChunk({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}) +
              PolygonsChunk({{{0, 1, 2}, 1}}) +
              SurfaceChunk("Skin", SubChunk("FLAG", Be16(0x100))));
}

std::string Placed(const char *name, const vec3_c &p) {
  std::ostringstream out;
  out << name << " at " << p.x << ' ' << p.y << ' ' << p.z;
  return out.str();
}

// A headless renderer that records every mesh queued, with where it stands as it is queued.
class recording_renderer_c : public headless_renderer_c {
public:
  void AddVisibleMesh(mesh_c *mesh) override {
    queued.push_back(Placed(mesh->GetName(), mesh->world_position));
    headless_renderer_c::AddVisibleMesh(mesh);
  }
  names_t queued;
};

// A screen process that tells when it is destroyed.
class watched_process_c : public process_c {
public:
  watched_process_c(const char *name, bool &gone_flag) : process_c(name), gone(gone_flag) {}
  ~watched_process_c() override { gone = true; }
  void Run(renderer_c *, scene_c *, camera_c *) override {}

private:
  bool &gone;
};

float Radians(double degrees) { return float(degrees * 3.141592653589793 * 0.005555555555555555); }

class loadscn_f : public ::testing::Test {
protected:
  loadscn_f() { files.files["box.lwo"] = TriangleObject(); }

  // Loads the text, as the file of that name, into the scene.
  void Load(const std::string &text, const char *name = "scene.scn") {
    files.files[name] = text;
    LoadInto(&scene, name, &renderer);
  }
  std::string ErrorOf(const std::string &text) {
    return FatalErrorOf([&] { Load(text); });
  }

  // A clock at one frame a second from frame 0 to 1000, so the scene time is in seconds.
  frame_clock_c *AddClock(float seconds) {
    auto *clock = new frame_clock_c("Clock");
    clock->rate = 1.0f;
    clock->last_frame = 1000;
    scene.clocks.Append(clock);
    scene.SetTime(seconds);
    return clock;
  }

  names_t CameraNames() const {
    names_t names;
    for (camera_c *camera = scene.cameras.Head(); camera; camera = camera->Next())
      names.push_back(camera->GetName());
    return names;
  }

  memory_files_c files;
  recording_renderer_c renderer;
  scene_c scene{"Scene"};
};

TEST_F(loadscn_f, TheHeaderIsSceneInCapitalsWhateverFollowsIt) {
  struct {
    const char *text;
    bool accepted;
  } cases[] = {
      {"SCENE\nAddCamera C\n", true},
      {"SCENE with words after it\nAddCamera C\n", true},
      {"; a comment first\n\n   SCENE\r\nAddCamera C\r\n", true},
      {"scene\nAddCamera C\n", false},
      {"Scene\nAddCamera C\n", false},
      {"SCENES\nAddCamera C\n", false},
      {"AddCamera C\nSCENE\n", false},
      {"", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    scene.cameras.DeleteAll();
    files.files["scene.scn"] = c.text;
    {
      ifsfile_c file("scene.scn");
      EXPECT_EQ(loadscn_c::IsSceneFile(file), c.accepted);
    }
    EXPECT_EQ(ErrorOf(c.text), c.accepted ? "no error" : "K7R|scene.scn|Unknown file format!");
    // The header line is read once: the camera comes from the next line.
    EXPECT_EQ(CameraNames(), c.accepted ? names_t{"C"} : names_t{});
  }
}

TEST_F(loadscn_f, OpenItemMakesANamedPreparedSceneOfACommandFile) {
  files.files["objects\\nested.scn"] = "SCENE\nLoadObject box.lwo\nAddLight Lamp Point\n";
  files.files["objects\\box.lwo"] = TriangleObject();
  current_directory_scope_c objects("objects");
  std::unique_ptr<object_c> item(OpenItem("nested.scn", &renderer));
  auto *nested = dynamic_cast<scene_c *>(item.get());
  ASSERT_NE(nested, nullptr);
  EXPECT_STREQ(nested->GetName(), "objects\\nested.scn");
  EXPECT_STREQ(nested->objects.Head()->GetName(), "objects\\box.lwo");
  EXPECT_EQ(nested->GetOrderCount(), 2);
  // The scene's box is the triangle's.
  EXPECT_EQ(nested->boundbox_c::GetMinCorner().x, -1.0f);
  EXPECT_EQ(nested->boundbox_c::GetMaxCorner().y, 1.0f);
}

TEST_F(loadscn_f, WaitsForTimesReachedDoNotSuspend) {
  struct {
    const char *wait;
    bool suspends;
  } cases[] = {
      {"WaitFor 0", false},   {"WaitFor -5", false}, {"WaitFor 20", false},
      {"WaitFor 25", false},  {"Wait 0", false},     {"Wait -3", false},
      {"WaitFor 25.5", true}, {"Wait 0.5", true},    {"waitfor 30", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.wait);
    scene.cameras.DeleteAll();
    scene.clocks.DeleteAll();
    scene.scripts.clear();
    AddClock(25.0f);
    Load(std::string("SCENE\n") + c.wait + "\nAddCamera After\n");
    EXPECT_EQ(scene.scripts.size(), c.suspends ? 1u : 0u);
    EXPECT_EQ(CameraNames(), c.suspends ? names_t{} : names_t{"After"});
  }
}

TEST_F(loadscn_f, WithoutClocksWaitsCountThePlayingTimeAtThirtyFramesASecond) {
  scene.SetTime(0.5f); // frame 15
  Load("SCENE\nWaitFor 15\nAddCamera First\nWaitFor 30\nAddCamera Second\nWaitFor 1e6\n");
  EXPECT_EQ(CameraNames(), names_t{"First"});
  EXPECT_TRUE(scene.AdvanceTime(0.4f)); // frame 27
  scene.Step();
  EXPECT_EQ(CameraNames(), names_t{"First"});
  EXPECT_TRUE(scene.AdvanceTime(0.1f)); // frame 30
  scene.Step();
  EXPECT_EQ(CameraNames(), names_t({"First", "Second"}));
  // Such a scene never stops by itself; its last wait keeps the script.
  EXPECT_TRUE(scene.AdvanceTime(1000.0f));
  scene.Step();
  EXPECT_EQ(scene.scripts.size(), 1u);
  EXPECT_TRUE(scene.item_flags & object_c::ITEM_VISIBLE);
}

// A recording's clock steps 1/fps second a frame: a wait for a whole second (30 frames) lands on
// the frame that shows that second, on a LightWave frame clock and on the playing time alike.
TEST_F(loadscn_f, AWaitForAWholeSecondLandsOnItsFrameAtEveryRecordingRate) {
  for (bool frame_clock : {false, true})
    for (int fps : {24, 25, 30, 50, 60}) {
      SCOPED_TRACE(std::to_string(fps) + (frame_clock ? " fps, frame clock" : " fps"));
      scene.cameras.DeleteAll();
      scene.clocks.DeleteAll();
      scene.scripts.clear();
      if (frame_clock) {
        frame_clock_c *clock = AddClock(0.0f);
        clock->rate = 30.0f;
        clock->last_frame = 100000;
      }
      scene.SetTime(0.0f);
      Load("SCENE\nWaitFor 30\nAddCamera Second\n");
      int frame = 0;
      for (; frame < 3 * fps && scene.cameras.Count() == 0; frame++) {
        scene.AdvanceTime(1.0 / fps);
        scene.Step();
      }
      EXPECT_EQ(frame, fps);
    }
}

TEST_F(loadscn_f, CommandsAfterAWaitActInTheFirstFrameAtItsTimeBeforeItemsArePlaced) {
  AddClock(25.0f);
  Load("SCENE\nAddCamera Camera\nLoadObject box.lwo\nObjectPosition box.lwo {0 0 5}\n"
       "Wait 10\nMoveObject box.lwo {1 0 0}\n");
  ASSERT_EQ(scene.scripts.size(), 1u);
  struct {
    float advance;
    const char *drawn;
  } frames[] = {
      {0.0f, "box.lwo at 0 0 5"},  {5.0f, "box.lwo at 0 0 5"}, // 30
      {4.5f, "box.lwo at 0 0 5"},                              // 34.5
      {0.5f, "box.lwo at 1 0 5"},  // 35: moved and placed in the same frame
      {10.0f, "box.lwo at 1 0 5"}, // once only
  };
  for (const auto &frame : frames) {
    SCOPED_TRACE(scene.GetSceneTime() + frame.advance);
    scene.AdvanceTime(frame.advance);
    renderer.queued.clear();
    scene.Render(&renderer, nullptr);
    EXPECT_EQ(renderer.queued, names_t{frame.drawn});
  }
  EXPECT_TRUE(scene.scripts.empty());
}

TEST_F(loadscn_f, ItemsAddedAfterAWaitArePlacedBeforeTheyAreDrawn) {
  files.files["parent.lwo"] = TriangleObject();
  AddClock(0.0f);
  // The child comes first in the lists and is parented to an object added after it.
  Load("SCENE\nAddCamera Camera\nWaitFor 1\nLoadObject box.lwo\nLoadObject parent.lwo\n"
       "ObjectPosition parent.lwo {0 0 5}\nObjectParent box.lwo parent.lwo\n"
       "ObjectPosition box.lwo {1 0 0}\nAddLight Lamp DISTANT\nLightParent Lamp parent.lwo\n");
  scene.Render(&renderer, nullptr);
  EXPECT_EQ(renderer.queued, names_t{});
  scene.AdvanceTime(1.0f);
  scene.Render(&renderer, nullptr);
  // Drawn in list order, each placed after its parent.
  EXPECT_EQ(renderer.queued, names_t({"box.lwo at 1 0 5", "parent.lwo at 0 0 5"}));
  ASSERT_EQ(scene.GetOrderCount(), 3);
  EXPECT_STREQ(static_cast<object_c *>(scene.GetOrder()[0])->GetName(), "parent.lwo");
  EXPECT_EQ(scene.lights.Head()->world_position.z, 5.0f);
}

TEST_F(loadscn_f, PlacementCommands) {
  const vec3_c none;
  struct {
    const char *commands;
    const char *item; // "camera", "light" or "object"
    vec3_c position, angles, scale;
  } cases[] = {
      {"MoveObject Box {1 0 0}\nMoveObject Box {1 0 0}", "object", {2, 0, 0}, none, {1, 1, 1}},
      {"ObjectPosition Box {1 2 3}\nmoveobject box {0.5 0 -1}",
       "object",
       {1.5f, 2, 2},
       none,
       {1, 1, 1}},
      {"ObjectRotation Box {90 0 0}", "object", none, {Radians(90), 0, 0}, {1, 1, 1}},
      {"ObjectRotation Box {90 45 -30}\nRotateObject Box {33.3 0 0}",
       "object",
       none,
       {Radians(90) + Radians(33.3f), Radians(45), Radians(-30)},
       {1, 1, 1}},
      // Scaling multiplies component by component.
      {"ObjectSize Box {2 3 4}\nScaleObject Box {0.5 2 -1}", "object", none, none, {1, 6, -4}},
      {"ScaleObject Box {3 3 3}\nScaleObject Box {2 1 0.5}", "object", none, none, {6, 3, 1.5f}},
      {"CameraPosition Cam {1 2 3}\nMoveCamera Cam {1 1 1}", "camera", {2, 3, 4}, none, {1, 1, 1}},
      {"CameraRotation Cam {0 90 180}\nRotateCamera Cam {10 0 0}",
       "camera",
       none,
       {Radians(10), Radians(90), Radians(180)},
       {1, 1, 1}},
      {"LightPosition Lamp {-1 0 0}\nMoveLight Lamp {0 0 2}", "light", {-1, 0, 2}, none, {1, 1, 1}},
      {"LightRotation Lamp {45 0 0}\nRotateLight Lamp {45 0 -90}",
       "light",
       none,
       {Radians(45) + Radians(45), 0, Radians(-90)},
       {1, 1, 1}},
  };
  files.files["Box"] = TriangleObject();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.commands);
    scene.objects.DeleteAll();
    scene.cameras.DeleteAll();
    scene.lights.DeleteAll();
    Load(std::string("SCENE\nLoadObject Box\nAddCamera Cam\nAddLight Lamp Point\n") + c.commands);
    const std::string item = c.item;
    track_c &placed = item == "camera"  ? static_cast<track_c &>(*scene.cameras.Head())
                      : item == "light" ? static_cast<track_c &>(*scene.lights.Head())
                                        : static_cast<track_c &>(*scene.objects.Head());
    EXPECT_EQ(placed.position.x, c.position.x);
    EXPECT_EQ(placed.position.y, c.position.y);
    EXPECT_EQ(placed.position.z, c.position.z);
    EXPECT_EQ(placed.heading, c.angles.x);
    EXPECT_EQ(placed.pitch, c.angles.y);
    EXPECT_EQ(placed.bank, c.angles.z);
    EXPECT_EQ(placed.scale.x, c.scale.x);
    EXPECT_EQ(placed.scale.y, c.scale.y);
    EXPECT_EQ(placed.scale.z, c.scale.z);
  }
}

TEST_F(loadscn_f, DegreesBecomeRadians) {
  // Each component times pi and 1/180 in double, then stored as a float: 90 is pi/2, and 10 is
  // 0.17453292 where a float product would give 0.174532935.
  Load("SCENE\nAddCamera Cam\nCameraRotation Cam {90 10 -180}\n");
  const camera_c &camera = *scene.cameras.Head();
  EXPECT_EQ(camera.heading, float(M_PI / 2));
  EXPECT_EQ(camera.pitch, 0.17453292f);
  EXPECT_EQ(camera.bank, -float(M_PI));
}

TEST_F(loadscn_f, CamerasLightsAndSceneSettings) {
  Load("SCENE\nAddCamera Cam\nZoomFactor cam 5.5\nAddLight A distant\nAddLight B POINT\n"
       "AddLight C Spot\nAddLight D Ambient\nLightColor a {0.25 0.5 1}\nLightIntensity A 2\n"
       "ClearBuffers 0\nBackground 1\n");
  EXPECT_EQ(scene.cameras.Head()->zoom, 5.5f);
  EXPECT_EQ(scene.cameras.Head()->parent, nullptr);
  names_t types;
  for (light_c *light = scene.lights.Head(); light; light = light->Next())
    types.push_back(std::string(light->GetName()) + " " + std::to_string(light->flags & 7));
  EXPECT_EQ(types, names_t({"A 1", "B 2", "C 4", "D 0"}));
  const light_c &a = *scene.lights.Head();
  EXPECT_EQ(a.color.x, 0.25f);
  EXPECT_EQ(a.color.y, 0.5f);
  EXPECT_EQ(a.color.z, 1.0f);
  EXPECT_EQ(a.intensity, 2.0f);
  EXPECT_EQ(scene.item_flags & (scene_c::SCENE_CLEAR_BUFFERS | scene_c::SCENE_BACKGROUND),
            scene_c::SCENE_BACKGROUND);
  Load("SCENE\nClearBuffers 7\nBackground 0\n");
  EXPECT_EQ(scene.item_flags & (scene_c::SCENE_CLEAR_BUFFERS | scene_c::SCENE_BACKGROUND),
            scene_c::SCENE_CLEAR_BUFFERS);
}

TEST_F(loadscn_f, ObjectsShownResetAndLinked) {
  files.files["target.lwo"] = TriangleObject();
  Load("SCENE\nLoadObject box.lwo\nLoadObject target.lwo\nAddCamera Cam\nAddLight Lamp Spot\n"
       "ShowObject box.lwo 0\nCameraParent Cam box.lwo\nCameraTarget Cam target.lwo\n"
       "LightTarget Lamp box.lwo\nObjectParent target.lwo box.lwo\n");
  object_c *box = scene.objects.Head();
  object_c *target = box->Next();
  EXPECT_FALSE(box->item_flags & object_c::ITEM_VISIBLE);
  EXPECT_EQ(scene.cameras.Head()->parent, box);
  EXPECT_EQ(scene.cameras.Head()->target, target);
  EXPECT_EQ(scene.lights.Head()->target, box);
  EXPECT_EQ(target->parent, box);
  Load("SCENE\nShowObject box.lwo 2\n");
  EXPECT_TRUE(box->item_flags & object_c::ITEM_VISIBLE);

  // Repeat sets and clears the repeat bit of every clock.
  AddClock(0.0f);
  scene.clocks.Append(new frame_clock_c("Second"));
  for (int repeat : {0, 1}) {
    Load("SCENE\nRepeat " + std::to_string(repeat) + "\n");
    for (frame_clock_c *clock = scene.clocks.Head(); clock; clock = clock->Next())
      EXPECT_EQ(clock->flags & frame_clock_c::END_REPEAT, repeat ? frame_clock_c::END_REPEAT : 0);
  }
}

TEST_F(loadscn_f, ResetObjectSetsANestedSceneBackToTimeZero) {
  files.files["nested.scn"] = "SCENE\n";
  Load("SCENE\nLoadObject nested.scn\n");
  auto *nested = static_cast<scene_c *>(scene.objects.Head());
  nested->SetTime(4.0f);
  Load("SCENE\nResetObject NESTED.SCN\n");
  EXPECT_EQ(nested->playing_time, 0.0f);
}

TEST_F(loadscn_f, ViewportSizeFirstThenACentredCorner) {
  struct {
    const char *line;
    float x, y, width, height;
  } cases[] = {
      {"Viewport", 0, 0, 1, 1},
      {"Viewport WIDTH=0.5", 0.25f, 0, 0.5f, 1},
      {"Viewport W=0.5 H=0.25", 0.25f, 0.375f, 0.5f, 0.25f},
      {"Viewport x=0.1 height=0.5", 0.1f, 0.25f, 1, 0.5f},
      {"Viewport Y=0 X=0 WIDTH=0.5 HEIGHT=0.5", 0, 0, 0.5f, 0.5f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    Load(std::string("SCENE\n") + c.line + "\n");
    EXPECT_EQ(scene.viewport_x, c.x);
    EXPECT_EQ(scene.viewport_y, c.y);
    EXPECT_EQ(scene.viewport_width, c.width);
    EXPECT_EQ(scene.viewport_height, c.height);
  }
}

TEST_F(loadscn_f, NamesAreFoundCaseInsensitivelyFirstOfTheList) {
  Load("SCENE\nAddCamera Same\nAddCamera same\nCameraPosition SAME {1 0 0}\n");
  EXPECT_EQ(scene.cameras.Head()->position.x, 1.0f);
  EXPECT_EQ(scene.cameras.Tail()->position.x, 0.0f);
}

TEST_F(loadscn_f, TheItemLinkedToIsLookedUpFirst) {
  for (const char *command :
       {"CameraParent", "CameraTarget", "LightParent", "LightTarget", "ObjectParent"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(ErrorOf(std::string("SCENE\n") + command + " First Second\n"),
              "K7R|Second|Cannot find item!");
    // With the second found, the first is looked up.
    EXPECT_EQ(ErrorOf(std::string("SCENE\nLoadObject box.lwo\n") + command + " First box.lwo\n"),
              "K7R|First|Cannot find item!");
  }
}

TEST_F(loadscn_f, ErrorsNameWhatTheyConcern) {
  files.files["notes.txt"] = "just words\n";
  files.files["floor.rto"] = "RTOBJECT\nPlane A=0 B=1 C=0 D=1\n";
  struct {
    const char *commands;
    const char *error;
  } cases[] = {
      {"Bogus 1 2", "K7R|Bogus|Unknown command!"},
      {"LoadObject box.lwo\nMoveObject Nobody {1 0 0}", "K7R|Nobody|Cannot find item!"},
      {"CameraPosition Nobody {0 0 0}", "K7R|Nobody|Cannot find item!"},
      {"LightColor Nobody {1 1 1}", "K7R|Nobody|Cannot find item!"},
      {"ZoomFactor Nobody 2", "K7R|Nobody|Cannot find item!"},
      {"ResetObject Nobody", "K7R|Nobody|Cannot find item!"},
      {"RemovePreProcess f", "K7R|f|Cannot find item!"},
      {"RemovePostProcess f", "K7R|f|Cannot find item!"},
      {"AddPostProcess f Sparkle", "K7R|Sparkle|Unknown process!"},
      {"AddPostProcess f FADES 0.5", "K7R|FADES|Unknown process!"},
      {"AddPreProcess f FADE", "SCRIPT|AddPreProcess|Invalid number of parameters!"},
      {"AddPreProcess f MULTIPLY", "SCRIPT|AddPreProcess|Invalid number of parameters!"},
      {"AddPreProcess f BLEND COLOR={1 1 1}", "SCRIPT|ALPHA|Parameter not found!"},
      {"AddPreProcess f BLEND A=0.5", "SCRIPT|COLOR|Parameter not found!"},
      {"AddPreProcess f STARBALL R=1 S=10", "SCRIPT|COLOR|Parameter not found!"},
      {"AddPreProcess f STARBALL COL={1 1 1} S=10", "SCRIPT|RADIUS|Parameter not found!"},
      {"AddPreProcess f STARBALL COL={1 1 1} R=1", "SCRIPT|STARS|Parameter not found!"},
      {"AddPreProcess f STARBALL COL={1 1 1} R=1 S=-1", "K7R|f|Out of memory!"},
      {"AddPreProcess f GRID V=2 H=2", "SCRIPT|AddPreProcess|Invalid number of parameters!"},
      {"AddPreProcess f GRID floor.rto H=2", "SCRIPT|V_GRID|Parameter not found!"},
      {"AddPreProcess f GRID floor.rto V=2", "SCRIPT|H_GRID|Parameter not found!"},
      {"AddPreProcess f GRID floor.rto V=2 H=-2", "K7R|f|Out of memory!"},
      {"AddPreProcess f GRID missing.rto V=2 H=2", "FSHELL|missing.rto|File does not exist!"},
      {"AddPreProcess f GRID box.lwo V=2 H=2", "K7R|box.lwo|Unknown file format!"},
      {"LoadObject notes.txt", "K7R|notes.txt|Unknown file format!"},
      {"IncludeScene box.lwo", "K7R|box.lwo|Unknown file format!"},
      {"LoadObject missing.lwo", "FSHELL|missing.lwo|File does not exist!"},
      {"AddLight OnlyAName", "SCRIPT|AddLight|Invalid number of parameters!"},
      {"AddPreProcess f", "SCRIPT|AddPreProcess|Invalid number of parameters!"},
      {"LoadObject box.lwo\nMoveObject box.lwo", "SCRIPT|MoveObject|Invalid number of parameters!"},
      {"Wait", "SCRIPT|Wait|Invalid number of parameters!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.commands);
    scene.objects.DeleteAll();
    EXPECT_EQ(ErrorOf(std::string("SCENE\n") + c.commands + "\n"), c.error);
  }
}

TEST_F(loadscn_f, ProcessesOfEveryKindJoinTheirListWithTheirParameters) {
  files.files["maps\\stone.png"] = PngBytes(4, 4, 3);
  files.files["maps\\floor.rto"] = "RTOBJECT\nPlane A=0 B=1 C=0 D=1\nColorMap stone.png\n";
  Load("SCENE\n"
       "AddPostProcess Out fade 0.5\n"
       "AddPostProcess Tint MULTIPLY {1 0.5 0.25}\n"
       "AddPostProcess Flash Blend A=0.25 COL={1 1 0}\n"
       "AddPostProcess Glow BLEND ALPHA=1 COLOR={0 1 0}\n"
       "AddPreProcess Stars STARBALL COLOR={1 1 1} COLOR2={0 0 1} RADIUS=100 CENTER={0 0 5} "
       "STARS=20\n"
       "AddPreProcess Dust starball COL={1 1 1} R=2 S=3\n"
       "AddPreProcess Floor GRID maps\\floor.rto V=6 H=8 FADE=2.5\n"
       "AddPreProcess Sky GRID maps\\floor.rto V_GRID=3 H_GRID=4\n");
  std::ostringstream pre, post;
  for (process_c *p = scene.pre_processes.Head(); p; p = p->Next())
    p->Dump(pre);
  for (process_c *p = scene.post_processes.Head(); p; p = p->Next())
    p->Dump(post);
  EXPECT_EQ(post.str(), "MULTIPLY \"Out\"\nColor: 0.5 0.5 0.5\n"
                        "MULTIPLY \"Tint\"\nColor: 1 0.5 0.25\n"
                        "BLEND \"Flash\"\nColor: 1 1 0\nAlpha: 0.25\n"
                        "BLEND \"Glow\"\nColor: 0 1 0\nAlpha: 1\n");
  EXPECT_EQ(pre.str(), "DOTS \"Stars\"\nPoints: 20\n"
                       "DOTS \"Dust\"\nPoints: 3\n"
                       "GRID \"Floor\"\nExtent: 8x6\n"
                       "GRID \"Sky\"\nExtent: 4x3\n");

  // Stars lie within their radius around their centre, coloured between the two colours;
  // without a second colour every star has the first.
  const auto *stars = static_cast<const dots_c *>(scene.pre_processes.Find("Stars"));
  const auto *dust = static_cast<const dots_c *>(scene.pre_processes.Find("Dust"));
  bool mixed = false;
  for (int32_t i = 0; i < 20; i++) {
    const dots_c::point_c &star = stars->GetPoints()[i];
    const vec3_c offset(star.position.x, star.position.y, star.position.z - 5.0f);
    EXPECT_LE(offset.Length(), 100.0f + 1e-3f);
    EXPECT_EQ(star.color.z, 1.0f);
    EXPECT_EQ(star.color.x, star.color.y);
    mixed = mixed || star.color.x < 0.99f;
  }
  EXPECT_TRUE(mixed);
  for (int32_t i = 0; i < 3; i++) {
    const dots_c::point_c &star = dust->GetPoints()[i];
    EXPECT_LE(star.position.Length(), 2.0f + 1e-5f);
    EXPECT_EQ(star.color.x, 1.0f);
    EXPECT_EQ(star.color.y, 1.0f);
    EXPECT_EQ(star.color.z, 1.0f);
  }

  // The grids read their primitive from its own directory, with its picture beside it; the
  // current directory is back afterwards.
  const auto *floor = static_cast<const grid_c *>(scene.pre_processes.Find("Floor"));
  EXPECT_EQ(floor->GetFadeWithDistance(), 2.5f);
  EXPECT_STREQ(floor->GetPrimitive().GetName(), "maps\\floor.rto");
  EXPECT_NE(floor->GetPrimitive().material.color_map, nullptr);
  EXPECT_EQ(static_cast<const grid_c *>(scene.pre_processes.Find("Sky"))->GetFadeWithDistance(),
            0.0f);
  EXPECT_STREQ(GetDirectory(), "");
  // The floor is opaque: the scene now clears only its depth buffer.
  EXPECT_EQ(scene.item_flags & scene_c::SCENE_BACKGROUND, 0);
}

TEST_F(loadscn_f, RemovingAProcessUnlinksAndDestroysTheFirstOfItsName) {
  bool pre_gone = false, first_gone = false, second_gone = false;
  scene.pre_processes.Append(new watched_process_c("F", pre_gone));
  scene.post_processes.Append(new watched_process_c("F", first_gone));
  scene.post_processes.Append(new watched_process_c("f", second_gone));
  Load("SCENE\nRemovePostProcess f\n");
  EXPECT_TRUE(first_gone);
  EXPECT_FALSE(second_gone);
  EXPECT_FALSE(pre_gone);
  EXPECT_EQ(scene.post_processes.Count(), 1);
  EXPECT_EQ(scene.pre_processes.Count(), 1);
}

TEST_F(loadscn_f, FilesOpenFromTheirOwnDirectoryAndTheCurrentOneIsRestored) {
  files.files["demo\\box.lwo"] = TriangleObject();
  files.files["demo\\scenes\\box.lwo"] = TriangleObject();
  files.files["demo\\scenes\\inner.scn"] = "SCENE\nLoadObject box.lwo\nLoadObject ..\\box.lwo\n";
  files.files["demo\\scenes\\broken.scn"] = "SCENE\nLoadObject box.lwo\nBogus\n";
  files.files["demo\\scenes\\lost.scn"] = "SCENE\nLoadObject nowhere\\box.lwo\n";
  struct {
    const char *commands;
    const char *error;
    names_t objects;
  } cases[] = {
      {"IncludeScene scenes\\inner.scn\nLoadObject box.lwo",
       "no error",
       {"demo\\scenes\\box.lwo", "demo\\box.lwo", "demo\\box.lwo"}},
      {"LoadObject .\\scenes\\box.lwo", "no error", {"demo\\scenes\\box.lwo"}},
      {"IncludeScene scenes\\broken.scn", "K7R|Bogus|Unknown command!", {}},
      {"IncludeScene scenes\\lost.scn",
       "FSHELL|demo\\scenes\\nowhere\\box.lwo|File does not exist!",
       {}},
      {"LoadObject ..\\..\\box.lwo", "FSHELL|..\\|Invalid path!", {}},
      {"IncludeScene scenes\\missing.scn",
       "FSHELL|demo\\scenes\\missing.scn|File does not exist!",
       {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.commands);
    scene.objects.DeleteAll();
    current_directory_scope_c demo("demo\\");
    files.files["demo\\scene.scn"] = std::string("SCENE\n") + c.commands + "\n";
    EXPECT_EQ(FatalErrorOf([&] { LoadInto(&scene, "scene.scn", &renderer); }), c.error);
    EXPECT_STREQ(GetDirectory(), "demo\\");
    if (c.error != std::string("no error"))
      continue;
    names_t objects;
    for (object_c *object = scene.objects.Head(); object; object = object->Next())
      objects.push_back(object->GetName());
    EXPECT_EQ(objects, c.objects);
  }
}

TEST_F(loadscn_f, IncludedScriptsThatWaitRunBeforeTheRestOfTheFileThatIncludedThem) {
  files.files["inner.scn"] =
      "SCENE\nAddCamera I1\nWaitFor 10\nAddCamera I2\nIncludeScene deepest.scn\nAddCamera I3\n";
  files.files["deepest.scn"] = "SCENE\nWaitFor 15\nAddCamera D1\n";
  files.files["quick.scn"] = "SCENE\nAddCamera Q1\nWaitFor 1\n";
  struct {
    const char *name;
    const char *outer;
    std::vector<std::pair<float, names_t>> frames; // time, cameras after the frame
  } cases[] = {
      {"nested three deep while loading",
       "SCENE\nAddCamera O1\nIncludeScene inner.scn\nAddCamera O2\nWaitFor 20\nAddCamera O3\n",
       {{0, {"O1", "I1"}},
        {9, {"O1", "I1"}},
        {10, {"O1", "I1", "I2"}},
        {15, {"O1", "I1", "I2", "D1", "I3", "O2"}},
        {20, {"O1", "I1", "I2", "D1", "I3", "O2", "O3"}}}},
      {"included after the file's own wait",
       "SCENE\nWaitFor 5\nAddCamera O1\nIncludeScene deepest.scn\nAddCamera O2\n",
       {{0, {}}, {5, {"O1"}}, {14, {"O1"}}, {15, {"O1", "D1", "O2"}}}},
      {"an include that waits for a time already passed goes on at once",
       "SCENE\nIncludeScene quick.scn\nAddCamera O1\n",
       {{0, {"Q1"}}, {1, {"Q1", "O1"}}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    scene.cameras.DeleteAll();
    scene.clocks.DeleteAll();
    scene.scripts.clear();
    AddClock(0.0f);
    Load(c.outer);
    for (const auto &[time, cameras] : c.frames) {
      SCOPED_TRACE(time);
      scene.SetTime(time);
      scene.Step();
      EXPECT_EQ(CameraNames(), cameras);
    }
    EXPECT_TRUE(scene.scripts.empty());
  }
}

TEST_F(loadscn_f, ANestedSceneRunsItsOwnScriptOnItsOwnTime) {
  files.files["nested.scn"] = "SCENE\nAddCamera A\nWait 15\nAddCamera B\n";
  Load("SCENE\nAddCamera Camera\nLoadObject nested.scn\n");
  auto *nested = static_cast<scene_c *>(scene.objects.Head());
  ASSERT_EQ(nested->scripts.size(), 1u);
  EXPECT_TRUE(scene.scripts.empty());
  scene.AdvanceTime(0.5f); // 15 frames at 30 a second
  scene.Render(&renderer, nullptr);
  EXPECT_EQ(nested->cameras.Count(), 2);
  EXPECT_TRUE(nested->scripts.empty());
}

TEST(LoadScnDump, ThePlayerDescribesASceneCommandFile) {
  demo_run_c demo;
  demo.Write("objects\\box.lwo", TriangleObject());
  demo.Write("scene.scn", "SCENE\nAddCamera Cam\nLoadObject objects\\box.lwo\n"
                          "AddLight Lamp POINT\nWait 100\nAddLight Later POINT\n");
  const dump_result_c result = demo.Dump("scene.scn", true);
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.output.rfind("SCENE \"scene.scn\"\n", 0), 0u) << result.output;
  EXPECT_NE(result.output.find("Objects: 1\nPoints: 3\nFaces: 1\nMaterials: 1\nLights: 1\n"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("LIGHT \"Lamp\""), std::string::npos) << result.output;

  demo.Write("bad.scn", "SCENE\nMoveObject Nothing {1 0 0}\n");
  const dump_result_c bad = demo.Dump("bad.scn", true);
  EXPECT_EQ(bad.exit_code, 255);
  EXPECT_EQ(bad.errors, "\n*** K7R Error [Nothing]: Cannot find item!\nin bad.scn, line 2\n");
}

} // namespace
