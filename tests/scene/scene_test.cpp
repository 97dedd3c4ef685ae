#include "scene/scene.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/headless_renderer.h"
#include "tests/scene/expect_near.h"
#include "tests/scene/scene_support.h"

namespace {

using log_t = std::vector<std::string>;

std::string Hex(const vec3_c &color) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06x", unsigned(color.GetColor()));
  return digits;
}

// A headless renderer that logs the clears, the queued meshes and the flushes.
class logging_renderer_c : public headless_renderer_c {
public:
  explicit logging_renderer_c(log_t &shared_log) : log(shared_log) {}
  void ClearDepth() override { log.push_back("clear depth"); }
  void ClearScreen(const vec3_c &color) override { log.push_back("clear screen " + Hex(color)); }
  void DrawBackdrop(const image_c *) override { log.push_back("backdrop"); }
  void AddVisibleMesh(mesh_c *mesh) override {
    log.push_back(std::string("queue ") + mesh->GetName());
    headless_renderer_c::AddVisibleMesh(mesh);
  }
  void Flush() override {
    log.push_back("flush");
    headless_renderer_c::Flush();
  }

private:
  log_t &log;
};

// A screen process that logs its runs with the camera it was given.
class logging_process_c : public process_c {
public:
  logging_process_c(log_t &shared_log, const char *process_name)
      : process_c(process_name), log(shared_log) {}
  void Run(renderer_c *, scene_c *, camera_c *camera) override {
    log.push_back(std::string(GetName()) + " " + (camera ? camera->GetName() : "no camera"));
  }

private:
  log_t &log;
};

// A null object that logs what the scene does with it.
class logging_object_c : public object_c {
public:
  logging_object_c(log_t &shared_log, const char *object_name)
      : object_c(object_name), log(shared_log) {}
  void Update(transformation_c *parent) override {
    log.push_back(std::string("update ") + GetName());
    object_c::Update(parent);
  }
  void Step() override { log.push_back(std::string("step ") + GetName()); }
  void Draw(renderer_c *, scene_c *, camera_c *, int32_t) override {
    log.push_back(std::string("draw ") + GetName());
  }
  bool SetTime(float seconds) override {
    log.push_back("set time " + std::to_string(seconds));
    return true;
  }
  bool AdvanceTime(double seconds) override {
    log.push_back("advance time " + std::to_string(seconds));
    return true;
  }

private:
  log_t &log;
};

// A null object with a box of its own.
class box_object_c : public object_c {
public:
  box_object_c(const char *name, const vec3_c &min, const vec3_c &max)
      : object_c(name), low(min), high(max) {}
  const vec3_c &GetMinCorner() override { return low; }
  const vec3_c &GetMaxCorner() override { return high; }

private:
  vec3_c low, high;
};

// One flat white triangle facing -z around the origin of its own space.
std::unique_ptr<mesh_c> Facing(const char *name) {
  material_c material;
  material.color.Set(1, 1, 1);
  material.diffusion = 1.0f;
  return TriangleMesh(name, {vec3_c(-1, -1, 0), vec3_c(1, 1, 0), vec3_c(1, -1, 0)}, {{0, 1, 2}},
                      material);
}

TEST(Scene, EvaluationOrderPutsEveryItemAfterWhatItDependsOn) {
  // Items: kind (o object, m mesh of one point, l light), name, then the names of the parent,
  // the target and the morph target ("" for none). Objects are listed before lights.
  struct item_t {
    char kind;
    const char *name, *parent, *target, *morph;
  };
  struct {
    const char *name;
    std::vector<item_t> items;
    const char *order;
  } cases[] = {
      // C B A -> B C A -> C A B -> A B C (each pass carries a swapped item on).
      {"chain listed backwards",
       {{'o', "C", "B", "", ""}, {'o', "B", "A", "", ""}, {'o', "A", "", "", ""}},
       "A B C"},
      // X swaps behind P, is visited again and swaps behind T.
      {"parent and target after the item",
       {{'o', "X", "P", "T", ""}, {'o', "P", "", "", ""}, {'o', "T", "", "", ""}},
       "P T X"},
      {"morph target after the mesh", {{'m', "M", "", "", "N"}, {'m', "N", "", "", ""}}, "N M"},
      {"object parented to a light", {{'o', "O", "L", "", ""}, {'l', "L", "", "", ""}}, "L O"},
      {"lights aimed at a later light",
       {{'l', "S", "", "T", ""}, {'l', "R", "", "S", ""}, {'l', "T", "", "", ""}},
       "T S R"},
      {"already in order", {{'o', "A", "", "", ""}, {'o', "B", "A", "", ""}}, "A B"},
      {"one item", {{'o', "A", "", "", ""}}, "A"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    scene_c scene("Scene");
    std::map<std::string, transformation_c *> items;
    std::map<const transformation_c *, std::string> names;
    for (const item_t &item : c.items) {
      transformation_c *made;
      if (item.kind == 'l') {
        auto *light = new light_c(item.name);
        scene.lights.Append(light);
        made = light;
      } else {
        object_c *object;
        if (item.kind == 'm') {
          auto *mesh = new mesh_c(item.name);
          mesh->AllocatePoints(1);
          object = mesh;
        } else {
          object = new object_c(item.name);
        }
        scene.objects.Append(object);
        made = object;
      }
      items[item.name] = made;
      names[made] = item.name;
    }
    for (const item_t &item : c.items) {
      transformation_c *made = items[item.name];
      made->parent = *item.parent ? items[item.parent] : nullptr;
      made->target = *item.target ? items[item.target] : nullptr;
      if (*item.morph)
        static_cast<mesh_c *>(made)->SetMorphTarget(static_cast<mesh_c *>(items[item.morph]));
    }
    scene.Prepare();
    std::string order;
    for (int32_t i = 0; i < scene.GetOrderCount(); i++)
      order += (i ? " " : "") + names[scene.GetOrder()[i]];
    EXPECT_EQ(order, c.order);
  }
}

TEST(Scene, EvaluationOrderOfACycleStopsWithEveryItemOnce) {
  scene_c scene("Scene");
  object_c *a = new object_c("A"), *b = new object_c("B"), *c = new object_c("C");
  auto *light = new light_c("L");
  scene.objects.Append(c);
  scene.objects.Append(a);
  scene.objects.Append(b);
  scene.lights.Append(light);
  a->parent = b;
  b->target = a;
  c->parent = a;
  light->target = light; // aimed at itself
  scene.Prepare();
  ASSERT_EQ(scene.GetOrderCount(), 4);
  std::vector<transformation_c *> order(scene.GetOrder(), scene.GetOrder() + 4);
  std::sort(order.begin(), order.end());
  std::vector<transformation_c *> all = {a, b, c, light};
  std::sort(all.begin(), all.end());
  EXPECT_EQ(order, all);

  // Preparing again after the lists changed takes the new items in.
  scene.objects.Remove(c);
  delete c;
  scene.Prepare();
  EXPECT_EQ(scene.GetOrderCount(), 3);
  scene.objects.DeleteAll();
  scene.lights.DeleteAll();
  scene.Prepare();
  EXPECT_EQ(scene.GetOrderCount(), 0);
}

TEST(Scene, BoxAroundTheObjectsCornersWithoutLights) {
  scene_c scene("Scene");
  scene.Set(vec3_c(-9, -9, -9), vec3_c(9, 9, 9));
  auto *lamp = new light_c("Lamp");
  lamp->position.Set(100, 100, 100);
  scene.lights.Append(lamp);
  scene.Prepare();
  // No objects: the box stays as it was.
  ExpectNear(scene.GetMinCorner(), -9, -9, -9, 0);
  ExpectNear(scene.GetMaxCorner(), 9, 9, 9, 0);

  // The corners in each object's own space, whatever its place.
  scene.objects.Append(new box_object_c("A", vec3_c(-1, -2, -3), vec3_c(1, 1, 1)));
  auto *b = new box_object_c("B", vec3_c(0, 0, 0.5f), vec3_c(4, 0.5f, 2));
  b->position.Set(50, 50, 50);
  scene.objects.Append(b);
  scene.Prepare();
  ExpectNear(scene.GetMinCorner(), -1, -2, -3, 0);
  ExpectNear(scene.GetMaxCorner(), 4, 1, 2, 0);
}

TEST(Scene, TimeRunsTheClocksAndObjectsAndHidesTheSceneWhenAClockStops) {
  // One clock over frames 0 to 30 at 30 frames a second.
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeating" : "stopping");
    log_t log;
    scene_c scene("Scene");
    auto *clock = new frame_clock_c("Clock");
    clock->last_frame = 30;
    scene.clocks.Append(clock);
    scene.objects.Append(new logging_object_c(log, "Null"));
    scene.SetRepeat(repeat);
    EXPECT_EQ((clock->flags & frame_clock_c::END_REPEAT) != 0, repeat);

    EXPECT_TRUE(scene.SetTime(0.5f));
    EXPECT_EQ(clock->current_frame, 15.0f);
    EXPECT_TRUE(scene.AdvanceTime(0.25f));
    EXPECT_EQ(clock->current_frame, 22.5f);
    EXPECT_TRUE(scene.item_flags & object_c::ITEM_VISIBLE);
    // Frame 22.5 + 0.5 x 30 = 37.5 is past the end.
    EXPECT_EQ(scene.AdvanceTime(0.5f), repeat);
    EXPECT_EQ((scene.item_flags & object_c::ITEM_VISIBLE) != 0, repeat);
    EXPECT_EQ(scene.AdvanceTime(0.1f), repeat);
    // Shown again, the scene is hidden by the next stop too: frame 2 x 30 = 60.
    scene.item_flags |= object_c::ITEM_VISIBLE;
    EXPECT_EQ(scene.SetTime(2.0f), repeat);
    EXPECT_EQ((scene.item_flags & object_c::ITEM_VISIBLE) != 0, repeat);
    EXPECT_EQ(log, log_t({"set time 0.500000", "advance time 0.250000", "advance time 0.500000",
                          "advance time 0.100000", "set time 2.000000"}));
  }
}

// A top-level scene rendered through a logging renderer. "Null" logs what happens to it;
// "Facing" is a mesh in front of a camera at the origin looking along +z.
class render_f : public ::testing::Test {
protected:
  void SetUp() override {
    scene.objects.Append(new logging_object_c(log, "Null"));
    auto mesh = Facing("Facing");
    mesh->position.Set(0, 0, 5);
    scene.objects.Append(mesh.release());
    scene.pre_processes.Append(new logging_process_c(log, "pre"));
    scene.post_processes.Append(new logging_process_c(log, "post"));
    scene.Prepare();
  }

  log_t log;
  logging_renderer_c renderer{log};
  scene_c scene{"Scene"};
};

TEST_F(render_f, OneFrameInItsOrder) {
  scene.cameras.Append(new camera_c("Camera"));
  scene.Render(&renderer, nullptr);
  EXPECT_EQ(log, log_t({"clear screen 000000", "step Null", "update Null", "pre Camera",
                        "draw Null", "queue Facing", "flush", "post Camera"}));
}

TEST_F(render_f, CameraGivenOrTheFirstOfTheList) {
  camera_c *first = new camera_c("First"), *second = new camera_c("Second");
  first->position.Set(0, 0, -5);
  scene.cameras.Append(first);
  scene.cameras.Append(second);
  // Half the screen's width: the projection takes its half width of 160 pixels, so
  // projection x = 160 / (240 x 3.2).
  scene.viewport_width = 0.5f;
  struct {
    camera_c *given, *used;
  } cases[] = {{nullptr, first}, {second, second}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.used->GetName());
    log.clear();
    scene.Render(&renderer, c.given);
    EXPECT_EQ(renderer.GetCamera(), c.used);
    EXPECT_EQ(renderer.GetScene(), &scene);
    EXPECT_EQ(renderer.GetViewportWidth(), 320);
    EXPECT_FLOAT_EQ(c.used->projection_x, 160.0f / (240.0f * 3.2f));
    // The camera was updated before it was projected.
    ExpectNear(c.used->world_position, c.used->position.x, c.used->position.y, c.used->position.z,
               0);
    EXPECT_EQ(log.back(), std::string("post ") + c.used->GetName());
  }
}

TEST_F(render_f, WithoutAnyCameraClearsAndRunsTheProcessesOnly) {
  scene.Render(&renderer, nullptr);
  // Whether the items are still stepped, updated and the empty tables flushed does not matter.
  log_t seen;
  for (const std::string &entry : log)
    if (entry.rfind("update", 0) != 0 && entry.rfind("step", 0) != 0 && entry != "flush")
      seen.push_back(entry);
  EXPECT_EQ(seen, log_t({"clear screen 000000", "pre no camera", "post no camera"}));
}

TEST_F(render_f, ClearsAsTheFlagsSay) {
  scene.cameras.Append(new camera_c("Camera"));
  scene.backdrop_color.Set(0.2f, 0.4f, 0.6f);
  const uint16_t clear = scene_c::SCENE_CLEAR_BUFFERS, background = scene_c::SCENE_BACKGROUND;
  struct {
    const char *name;
    uint16_t flags;
    bool image;
    log_t clears;
  } cases[] = {
      {"no clearing", 0, false, {}},
      {"background without clearing", background, true, {}},
      {"depth only", clear, true, {"clear depth"}},
      // 0.2, 0.4, 0.6 x 255 = 51, 102, 153
      {"backdrop colour", uint16_t(clear | background), false, {"clear screen 336699"}},
      // The image is handed over instead of any clear.
      {"backdrop image", uint16_t(clear | background), true, {"backdrop"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    scene.item_flags = uint16_t(object_c::ITEM_VISIBLE | c.flags);
    scene.backdrop.reset(c.image ? new image_c : nullptr);
    scene.Render(&renderer, nullptr);
    // Everything before the first step of the frame.
    const auto step = std::find(log.begin(), log.end(), "step Null");
    EXPECT_EQ(log_t(log.begin(), step), c.clears);
  }
}

TEST(Scene, UpdateItemsUpdatesTheCameraAndAmbientLightOnlyWhenGiven) {
  log_t log;
  scene_c scene("Scene");
  scene.objects.Append(new logging_object_c(log, "Null"));
  scene.ambient_color.Set(1, 0.5f, 0);
  scene.ambient_intensity = 0.5f;
  scene.Prepare();
  camera_c camera("Camera");
  camera.position.Set(1, 2, 3);

  scene.UpdateItems(nullptr, nullptr);
  EXPECT_EQ(log, log_t({"update Null"}));
  ExpectNear(scene.ambient_light, 0, 0, 0, 0);
  ExpectNear(camera.world_position, 0, 0, 0, 0);

  scene.UpdateItems(&camera, nullptr);
  ExpectNear(scene.ambient_light, 0.5f, 0.25f, 0, 0);
  ExpectNear(camera.world_position, 1, 2, 3, 0);
}

TEST(Scene, NestedSceneDrawsItsObjectsInItsPlaceWithTheEnclosingLights) {
  // The nested scene stands at (0, 0, 10); its mesh at its origin faces the camera. The outer
  // scene's point light at the camera lights the mesh head-on: 1 x diffusion 1. The nested
  // scene's own light does not count.
  log_t log;
  logging_renderer_c renderer(log);
  scene_c outer("Outer");
  outer.cameras.Append(new camera_c("Camera"));
  auto *lamp = new light_c("Lamp");
  lamp->flags = light_c::LIGHT_POINT;
  lamp->color.Set(1, 1, 1);
  lamp->intensity = 1.0f;
  outer.lights.Append(lamp);
  auto *nested = new scene_c("Nested");
  nested->position.Set(0, 0, 10);
  auto *own_lamp = new light_c("Own");
  own_lamp->flags = light_c::LIGHT_POINT;
  own_lamp->color.Set(1, 1, 1);
  own_lamp->intensity = 5.0f;
  nested->lights.Append(own_lamp);
  mesh_c *mesh = Facing("Inside").release();
  nested->objects.Append(mesh);
  nested->Prepare();
  outer.objects.Append(nested);
  outer.Prepare();

  outer.Render(&renderer, nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "queue Inside"), 1);
  ExpectNear(mesh->world_position, 0, 0, 10, 0);
  ExpectNear(mesh->elements.Head()->AsTriMesh()->triangles[0].lit.diffuse, 1, 1, 1, 1e-4f);

  for (const auto &hide : std::vector<std::function<void()>>{
           [&] { nested->item_flags &= uint16_t(~object_c::ITEM_VISIBLE); },
           [&] {
             nested->item_flags |= object_c::ITEM_VISIBLE;
             nested->dissolve = 1.0f;
           },
           [&] {
             nested->dissolve = 0.0f;
             nested->position.Set(0, 0, -10);
           }}) {
    log.clear();
    hide();
    outer.Render(&renderer, nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "queue Inside"), 0);
  }
}

// The nested scene's objects are drawn wherever they are placed in it, though its box, made from
// their boxes as loaded, lies around its origin: the camera looks at x = 50 only.
TEST(Scene, NestedSceneDrawsAnObjectPlacedAwayFromItsOrigin) {
  log_t log;
  logging_renderer_c renderer(log);
  scene_c outer("Outer");
  auto *camera = new camera_c("Camera");
  camera->position.Set(50, 0, 0);
  outer.cameras.Append(camera);
  auto *nested = new scene_c("Nested");
  mesh_c *mesh = Facing("Placed").release();
  mesh->position.Set(50, 0, 10);
  nested->objects.Append(mesh);
  nested->Prepare();
  ExpectNear(nested->boundbox_c::GetMaxCorner(), 1, 1, 0, 0);
  outer.objects.Append(nested);
  outer.Prepare();

  outer.Render(&renderer, nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "queue Placed"), 1);

  // Moved out of view, it is culled by its own box.
  log.clear();
  mesh->position.Set(-50, 0, 10);
  outer.Render(&renderer, nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "queue Placed"), 0);
}

TEST(Scene, CountsAndDump) {
  log_t log;
  scene_c scene("Stage");
  // The light is listed first, yet described after the objects.
  auto *lamp = new light_c("Lamp");
  lamp->flags = light_c::LIGHT_POINT;
  scene.lights.Append(lamp);
  mesh_c *small = Facing("Small").release();
  mesh_c *large =
      TriangleMesh("Large",
                   {vec3_c(-1, -1, -1), vec3_c(1, 1, 1), vec3_c(1, -1, 0), vec3_c(0, 1, 0)},
                   {{0, 1, 2}, {0, 3, 1}})
          .release();
  object_c *null_object = new object_c("Null");
  scene.objects.Append(small);
  scene.objects.Append(large);
  scene.objects.Append(null_object);
  scene.pre_processes.Append(new logging_process_c(log, "Fade"));
  scene.post_processes.Append(new logging_process_c(log, "Glow"));
  scene.Prepare();

  EXPECT_EQ(scene.CountPoints(), 7);
  EXPECT_EQ(scene.CountFaces(), 3);
  EXPECT_EQ(scene.CountMaterials(), 2);
  EXPECT_EQ(DumpOf(scene),
            "SCENE \"Stage\"\nPosition: 0 0 0\nDirection: 0\xC2\xB0, 0\xC2\xB0, 0\xC2\xB0\n"
            "Minimum Corner: -1 -1 -1\nMaximum Corner: 1 1 1\nCenter: 0 0 0\n"
            "Extent: 2x2x2\n"
            "Objects: 3\nPoints: 7\nFaces: 3\nMaterials: 2\nLights: 1\n"
            "PROCESS \"Fade\"\nPROCESS \"Glow\"\n" +
                ("\n" + DumpOf(*small)) + ("\n" + DumpOf(*large)) + ("\n" + DumpOf(*null_object)) +
                ("\n" + DumpOf(*lamp)));
}

} // namespace
