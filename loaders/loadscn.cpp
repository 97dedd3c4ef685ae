#include "loaders/loadscn.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "base/constants.h"
#include "base/error.h"
#include "base/strings.h"
#include "files/fshell.h"
#include "loaders/directory_scope.h"
#include "loaders/open_item.h"
#include "loaders/primitive_file.h"
#include "scene/dots.h"
#include "scene/grid.h"

namespace {

const char *module = "K7R";

// While a file loads through its waits: how many waits have been passed at once so far.
bool through_waits = false;
int32_t waits_passed = 0;

// How a command changes the placement of a camera, a light or an object by its vector.
enum placement_t { SET_POSITION, MOVE, SET_ROTATION, ROTATE, SET_SIZE, SCALE };

template <class item_t> item_t *Found(item_t *item, const char *name) {
  if (!item)
    FatalError(module, name, "Cannot find item!");
  return item;
}

bool IsHeader(script_c &reader) {
  const char *header = reader.NextCommand();
  // Unlike every other word of the file, the header matches in its own letter case only.
  return header && std::strcmp(header, "SCENE") == 0;
}

} // namespace

template <class item_t, item_t *(loadscn_c::*find)(const char *) const, int how>
bool loadscn_c::PlaceCommand(loadscn_c &loader) {
  loader.Place(*(loader.*find)(loader.GetString(1)), how);
  return true;
}

struct loadscn_c::command_c {
  const char *name;
  // Runs the command on the current line: false when the script suspends there.
  bool (*run)(loadscn_c &loader);
};

// Where a command names two items, the one linked to is looked up first.
const loadscn_c::command_c loadscn_c::commands[] = {
    {"WaitFor",
     [](loadscn_c &l) { return l.Passes(l.GetFloat(1), l.scene->GetSceneTime()); }},
    {"Wait",
     [](loadscn_c &l) {
       const float now = l.scene->GetSceneTime();
       return l.Passes(now + l.GetFloat(1), now);
     }},
    {"IncludeScene", [](loadscn_c &l) { return l.IncludeScene(); }},
    {"Repeat",
     [](loadscn_c &l) {
       l.scene->SetRepeat(l.GetInt(1) != 0);
       return true;
     }},

    // Cameras.
    {"AddCamera",
     [](loadscn_c &l) {
       l.AddCamera();
       return true;
     }},
    {"CameraParent",
     [](loadscn_c &l) {
       object_c *parent = l.FindObject(l.GetString(2));
       l.FindCamera(l.GetString(1))->parent = parent;
       return true;
     }},
    {"CameraTarget",
     [](loadscn_c &l) {
       object_c *target = l.FindObject(l.GetString(2));
       l.FindCamera(l.GetString(1))->target = target;
       return true;
     }},
    {"CameraPosition", &loadscn_c::PlaceCommand<camera_c, &loadscn_c::FindCamera, SET_POSITION>},
    {"MoveCamera", &loadscn_c::PlaceCommand<camera_c, &loadscn_c::FindCamera, MOVE>},
    {"CameraRotation", &loadscn_c::PlaceCommand<camera_c, &loadscn_c::FindCamera, SET_ROTATION>},
    {"RotateCamera", &loadscn_c::PlaceCommand<camera_c, &loadscn_c::FindCamera, ROTATE>},
    {"ZoomFactor",
     [](loadscn_c &l) {
       l.FindCamera(l.GetString(1))->zoom = l.GetFloat(2);
       return true;
     }},

    // Lights.
    {"AddLight",
     [](loadscn_c &l) {
       l.AddLight();
       return true;
     }},
    {"LightParent",
     [](loadscn_c &l) {
       object_c *parent = l.FindObject(l.GetString(2));
       l.FindLight(l.GetString(1))->parent = parent;
       l.order_changed = true;
       return true;
     }},
    {"LightTarget",
     [](loadscn_c &l) {
       object_c *target = l.FindObject(l.GetString(2));
       l.FindLight(l.GetString(1))->target = target;
       l.order_changed = true;
       return true;
     }},
    {"LightPosition", &loadscn_c::PlaceCommand<light_c, &loadscn_c::FindLight, SET_POSITION>},
    {"MoveLight", &loadscn_c::PlaceCommand<light_c, &loadscn_c::FindLight, MOVE>},
    {"LightRotation", &loadscn_c::PlaceCommand<light_c, &loadscn_c::FindLight, SET_ROTATION>},
    {"RotateLight", &loadscn_c::PlaceCommand<light_c, &loadscn_c::FindLight, ROTATE>},
    {"LightColor",
     [](loadscn_c &l) {
       light_c *light = l.FindLight(l.GetString(1));
       float color[3] = {0.0f, 0.0f, 0.0f};
       l.GetVector(2, color);
       light->color.Set(color[0], color[1], color[2]);
       return true;
     }},
    {"LightIntensity",
     [](loadscn_c &l) {
       l.FindLight(l.GetString(1))->intensity = l.GetFloat(2);
       return true;
     }},

    // Objects.
    {"LoadObject",
     [](loadscn_c &l) {
       l.LoadObject();
       return true;
     }},
    {"ObjectParent",
     [](loadscn_c &l) {
       object_c *parent = l.FindObject(l.GetString(2));
       l.FindObject(l.GetString(1))->parent = parent;
       l.order_changed = true;
       return true;
     }},
    {"ObjectPosition", &loadscn_c::PlaceCommand<object_c, &loadscn_c::FindObject, SET_POSITION>},
    {"MoveObject", &loadscn_c::PlaceCommand<object_c, &loadscn_c::FindObject, MOVE>},
    {"ObjectRotation", &loadscn_c::PlaceCommand<object_c, &loadscn_c::FindObject, SET_ROTATION>},
    {"RotateObject", &loadscn_c::PlaceCommand<object_c, &loadscn_c::FindObject, ROTATE>},
    {"ObjectSize", &loadscn_c::PlaceCommand<object_c, &loadscn_c::FindObject, SET_SIZE>},
    {"ScaleObject", &loadscn_c::PlaceCommand<object_c, &loadscn_c::FindObject, SCALE>},
    {"ShowObject",
     [](loadscn_c &l) {
       l.FindObject(l.GetString(1))->SetItemFlag(object_c::ITEM_VISIBLE, l.GetInt(2) != 0);
       return true;
     }},
    {"ResetObject",
     [](loadscn_c &l) {
       l.FindObject(l.GetString(1))->SetTime(0.0f);
       return true;
     }},

    // The view and the screen processes.
    {"Viewport",
     [](loadscn_c &l) {
       l.SetViewport();
       return true;
     }},
    {"ClearBuffers",
     [](loadscn_c &l) {
       l.scene->SetItemFlag(scene_c::SCENE_CLEAR_BUFFERS, l.GetInt(1) != 0);
       return true;
     }},
    {"Background",
     [](loadscn_c &l) {
       l.scene->SetItemFlag(scene_c::SCENE_BACKGROUND, l.GetInt(1) != 0);
       return true;
     }},
    {"AddPreProcess",
     [](loadscn_c &l) {
       l.AddProcess(l.scene->pre_processes);
       return true;
     }},
    {"RemovePreProcess",
     [](loadscn_c &l) {
       l.RemoveProcess(l.scene->pre_processes);
       return true;
     }},
    {"AddPostProcess",
     [](loadscn_c &l) {
       l.AddProcess(l.scene->post_processes);
       return true;
     }},
    {"RemovePostProcess",
     [](loadscn_c &l) {
       l.RemoveProcess(l.scene->post_processes);
       return true;
     }},
};

bool loadscn_c::IsSceneFile(const ifsfile_c &file) {
  script_c reader(file);
  return IsHeader(reader);
}

void loadscn_c::Load(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer) {
  // Scripts that this file's includes leave running go above it: it waits for them.
  const size_t depth = scene.scripts.size();
  const std::string path = file->GetPath();
  std::unique_ptr<loadscn_c> loader(new (std::nothrow) loadscn_c(std::move(file)));
  if (!loader)
    FatalError(module, path.c_str(), "Out of memory!");
  if (!loader->check_header())
    FatalError(module, path.c_str(), "Unknown file format!");
  if (!loader->run(&scene, renderer))
    scene.scripts.insert(scene.scripts.begin() + std::ptrdiff_t(depth), std::move(loader));
}

void loadscn_c::LoadThroughWaits(scene_c &scene, std::unique_ptr<ifsfile_c> &file,
                                 renderer_c *renderer) {
  struct passing_c {
    bool before = through_waits;
    passing_c() { through_waits = true; }
    ~passing_c() { through_waits = before; }
  } passing;
  Load(scene, file, renderer);
}

bool loadscn_c::Passes(float target, float now) {
  if (!wait.Suspends(target, now))
    return true;
  if (!through_waits)
    return false;
  wait = timed_wait_c();
  waits_passed++;
  if (!from_root)
    from_root.emplace("");
  return true;
}

loadscn_c::loadscn_c(std::unique_ptr<ifsfile_c> file) : script_c(*file), text(std::move(file)) {}

loadscn_c::~loadscn_c() = default;

bool loadscn_c::check_header() { return IsHeader(*this); }

bool loadscn_c::run(scene_c *target_scene, renderer_c *target_renderer) {
  if (target_scene)
    scene = target_scene;
  if (target_renderer)
    renderer = target_renderer;
  if (wait.Holds(scene->GetSceneTime()))
    return false;
  text_place_scope_c place(GetFileName(), GetLine());
  while (const char *command = NextCommand()) {
    const auto *entry =
        std::find_if(std::begin(commands), std::end(commands), [&](const command_c &candidate) {
          return EqualsNoCase(command, candidate.name);
        });
    if (entry == std::end(commands))
      FatalError(module, command, "Unknown command!");
    if (!entry->run(*this))
      return false;
  }
  return true;
}

bool loadscn_c::resume() { return run(nullptr, nullptr); }

bool loadscn_c::Step() {
  order_changed = false;
  const bool finished = resume();
  // Items added or re-linked in this frame are placed in it, before they are drawn.
  if (order_changed)
    scene->Prepare();
  return finished;
}

camera_c *loadscn_c::FindCamera(const char *name) const {
  return Found(scene->cameras.Find(name), name);
}

light_c *loadscn_c::FindLight(const char *name) const {
  return Found(scene->lights.Find(name), name);
}

object_c *loadscn_c::FindObject(const char *name) const {
  return Found(scene->objects.Find(name), name);
}

process_c *loadscn_c::FindProcess(virtual_dl_node_c<process_c> &list, const char *name) const {
  return Found(list.Find(name), name);
}

void loadscn_c::GetAngles(int n, float angles[3]) const {
  angles[0] = angles[1] = angles[2] = 0.0f;
  GetVector(n, angles);
  for (int i = 0; i < 3; i++)
    angles[i] = DegreesToRadians(angles[i]);
}

void loadscn_c::Place(track_c &item, int how) const {
  float v[3] = {0.0f, 0.0f, 0.0f};
  if (how == SET_ROTATION || how == ROTATE)
    GetAngles(2, v);
  else
    GetVector(2, v);
  switch (how) {
  case SET_POSITION:
    item.position.Set(v[0], v[1], v[2]);
    break;
  case MOVE:
    item.position.Add(vec3_c(v[0], v[1], v[2]));
    break;
  case SET_ROTATION:
    item.heading = v[0];
    item.pitch = v[1];
    item.bank = v[2];
    break;
  case ROTATE:
    item.heading += v[0];
    item.pitch += v[1];
    item.bank += v[2];
    break;
  case SET_SIZE:
    item.scale.Set(v[0], v[1], v[2]);
    break;
  case SCALE:
    item.scale.Set(item.scale.x * v[0], item.scale.y * v[1], item.scale.z * v[2]);
    break;
  }
}

void loadscn_c::AddCamera() {
  const char *name = GetString(1);
  camera_c *camera = new (std::nothrow) camera_c(name);
  if (!camera)
    FatalError(module, name, "Out of memory!");
  scene->cameras.Append(camera);
}

void loadscn_c::AddLight() {
  const char *name = GetString(1);
  const char *type = GetString(2);
  light_c *light = new (std::nothrow) light_c(name);
  if (!light)
    FatalError(module, name, "Out of memory!");
  if (EqualsNoCase(type, "DISTANT"))
    light->flags |= light_c::LIGHT_DISTANT;
  else if (EqualsNoCase(type, "POINT"))
    light->flags |= light_c::LIGHT_POINT;
  else if (EqualsNoCase(type, "SPOT"))
    light->flags |= light_c::LIGHT_SPOT;
  scene->lights.Append(light);
  order_changed = true;
}

void loadscn_c::AddProcess(virtual_dl_node_c<process_c> &list) {
  const char *name = GetString(1);
  const char *kind = GetString(2);
  process_c *process = nullptr;
  if (EqualsNoCase(kind, "FADE")) {
    const float level = GetFloat(3);
    process = new (std::nothrow) multiply_c(name, vec3_c(level, level, level));
  } else if (EqualsNoCase(kind, "MULTIPLY")) {
    vec3_c color;
    GetVector(3, &color.x);
    process = new (std::nothrow) multiply_c(name, color);
  } else if (EqualsNoCase(kind, "BLEND")) {
    const float alpha = GetFloat("ALPHA", "A");
    vec3_c color;
    GetVector("COLOR", "COL", &color.x);
    process = new (std::nothrow) blend_c(name, color, alpha);
  } else if (EqualsNoCase(kind, "STARBALL")) {
    vec3_c color, color2, center;
    GetVector("COLOR", "COL", &color.x);
    // Without a second colour every star has the first.
    GetVector("COLOR2", "COL2", &color2.x, &color.x);
    const float radius = GetFloat("RADIUS", "R");
    GetVector("CENTER", "C", &center.x, &center.x);
    const int32_t stars = GetInt("STARS", "S");
    process = new (std::nothrow) starball_c(name, stars, center, radius, color, color2,
                                            renderer->GetRandomStates().starballs);
  } else if (EqualsNoCase(kind, "GRID")) {
    const char *file = GetString(3);
    const float fade = GetFloat("FADE_WITH_DISTANCE", "FADE", 0.0f);
    const int32_t rows = GetInt("V_GRID", "V");
    const int32_t columns = GetInt("H_GRID", "H");
    directory_scope_c scope(file);
    process = new (std::nothrow)
        grid_c(name, scene, columns, rows,
               std::unique_ptr<rt_object_c>(LoadRtObject(scope.Name(), renderer)), fade);
  } else {
    FatalError(module, kind, "Unknown process!");
  }
  if (!process)
    FatalError(module, name, "Out of memory!");
  list.Append(process);
}

void loadscn_c::RemoveProcess(virtual_dl_node_c<process_c> &list) {
  process_c *process = FindProcess(list, GetString(1));
  list.Remove(process);
  delete process;
}

bool loadscn_c::IncludeScene() {
  const size_t running = scene->scripts.size();
  const int32_t passed = waits_passed;
  {
    directory_scope_c scope(GetString(1));
    LoadInto(scene, scope.Name(), renderer);
  }
  // A file whose include waited would have waited for it, and gone on from the root.
  if (waits_passed != passed && !from_root)
    from_root.emplace("");
  // An included command file that is still running goes first; this one goes on after it.
  return scene->scripts.size() == running;
}

void loadscn_c::LoadObject() {
  object_c *object;
  {
    directory_scope_c scope(GetString(1));
    object = OpenItem(scope.Name(), renderer);
  }
  scene->objects.Append(object);
  order_changed = true;
}

void loadscn_c::SetViewport() {
  const float width = GetFloat("WIDTH", "W", 1.0f);
  const float height = GetFloat("HEIGHT", "H", 1.0f);
  // An omitted corner centres the viewport.
  scene->viewport_width = width;
  scene->viewport_height = height;
  scene->viewport_x = GetFloat("X", (1.0f - width) * 0.5f);
  scene->viewport_y = GetFloat("Y", (1.0f - height) * 0.5f);
}
