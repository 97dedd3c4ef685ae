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

enum command_t {
  WAIT_FOR,
  WAIT,
  INCLUDE_SCENE,
  REPEAT,
  ADD_CAMERA,
  CAMERA_PARENT,
  CAMERA_TARGET,
  CAMERA_POSITION,
  MOVE_CAMERA,
  CAMERA_ROTATION,
  ROTATE_CAMERA,
  ZOOM_FACTOR,
  ADD_LIGHT,
  LIGHT_PARENT,
  LIGHT_TARGET,
  LIGHT_POSITION,
  MOVE_LIGHT,
  LIGHT_ROTATION,
  ROTATE_LIGHT,
  LIGHT_COLOR,
  LIGHT_INTENSITY,
  LOAD_OBJECT,
  OBJECT_PARENT,
  OBJECT_POSITION,
  MOVE_OBJECT,
  OBJECT_ROTATION,
  ROTATE_OBJECT,
  OBJECT_SIZE,
  SCALE_OBJECT,
  SHOW_OBJECT,
  RESET_OBJECT,
  VIEWPORT,
  CLEAR_BUFFERS,
  BACKGROUND,
  ADD_PRE_PROCESS,
  REMOVE_PRE_PROCESS,
  ADD_POST_PROCESS,
  REMOVE_POST_PROCESS,
};

const struct {
  const char *name;
  command_t command;
} commands[] = {
    {"WaitFor", WAIT_FOR},
    {"Wait", WAIT},
    {"IncludeScene", INCLUDE_SCENE},
    {"Repeat", REPEAT},
    {"AddCamera", ADD_CAMERA},
    {"CameraParent", CAMERA_PARENT},
    {"CameraTarget", CAMERA_TARGET},
    {"CameraPosition", CAMERA_POSITION},
    {"MoveCamera", MOVE_CAMERA},
    {"CameraRotation", CAMERA_ROTATION},
    {"RotateCamera", ROTATE_CAMERA},
    {"ZoomFactor", ZOOM_FACTOR},
    {"AddLight", ADD_LIGHT},
    {"LightParent", LIGHT_PARENT},
    {"LightTarget", LIGHT_TARGET},
    {"LightPosition", LIGHT_POSITION},
    {"MoveLight", MOVE_LIGHT},
    {"LightRotation", LIGHT_ROTATION},
    {"RotateLight", ROTATE_LIGHT},
    {"LightColor", LIGHT_COLOR},
    {"LightIntensity", LIGHT_INTENSITY},
    {"LoadObject", LOAD_OBJECT},
    {"ObjectParent", OBJECT_PARENT},
    {"ObjectPosition", OBJECT_POSITION},
    {"MoveObject", MOVE_OBJECT},
    {"ObjectRotation", OBJECT_ROTATION},
    {"RotateObject", ROTATE_OBJECT},
    {"ObjectSize", OBJECT_SIZE},
    {"ScaleObject", SCALE_OBJECT},
    {"ShowObject", SHOW_OBJECT},
    {"ResetObject", RESET_OBJECT},
    {"Viewport", VIEWPORT},
    {"ClearBuffers", CLEAR_BUFFERS},
    {"Background", BACKGROUND},
    {"AddPreProcess", ADD_PRE_PROCESS},
    {"RemovePreProcess", REMOVE_PRE_PROCESS},
    {"AddPostProcess", ADD_POST_PROCESS},
    {"RemovePostProcess", REMOVE_POST_PROCESS},
};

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

loadscn_c::loadscn_c(std::unique_ptr<ifsfile_c> file) : script_c(*file), text(std::move(file)) {}

loadscn_c::~loadscn_c() = default;

bool loadscn_c::check_header() { return IsHeader(*this); }

bool loadscn_c::run(scene_c *target_scene, renderer_c *target_renderer) {
  if (target_scene)
    scene = target_scene;
  if (target_renderer)
    renderer = target_renderer;
  if (wait_time != 0.0f) {
    if (scene->GetSceneTime() < wait_time)
      return false;
    wait_time = 0.0f;
  }
  while (const char *command = NextCommand()) {
    const auto *entry = std::find_if(std::begin(commands), std::end(commands),
                                     [&](const auto &c) { return EqualsNoCase(command, c.name); });
    if (entry == std::end(commands))
      FatalError(module, command, "Unknown command!");
    switch (entry->command) {
    case WAIT_FOR:
      if (!WaitUntil(GetFloat(1)))
        return false;
      break;
    case WAIT:
      if (!WaitUntil(scene->GetSceneTime() + GetFloat(1)))
        return false;
      break;
    case INCLUDE_SCENE:
      if (!IncludeScene())
        return false;
      break;
    default:
      Execute(entry->command);
    }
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

bool loadscn_c::WaitUntil(float t) {
  if (t > wait_time)
    wait_time = t;
  if (wait_time == 0.0f)
    return true;
  if (scene->GetSceneTime() >= wait_time) {
    wait_time = 0.0f;
    return true;
  }
  return false;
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

void loadscn_c::Execute(int command) {
  // Where a command names two items, the one linked to is looked up first.
  switch (command) {
  case REPEAT:
    scene->SetRepeat(GetInt(1) != 0);
    break;
  case ADD_CAMERA:
    AddCamera();
    break;
  case CAMERA_PARENT: {
    object_c *parent = FindObject(GetString(2));
    FindCamera(GetString(1))->parent = parent;
    break;
  }
  case CAMERA_TARGET: {
    object_c *target = FindObject(GetString(2));
    FindCamera(GetString(1))->target = target;
    break;
  }
  case CAMERA_POSITION:
    Place(*FindCamera(GetString(1)), SET_POSITION);
    break;
  case MOVE_CAMERA:
    Place(*FindCamera(GetString(1)), MOVE);
    break;
  case CAMERA_ROTATION:
    Place(*FindCamera(GetString(1)), SET_ROTATION);
    break;
  case ROTATE_CAMERA:
    Place(*FindCamera(GetString(1)), ROTATE);
    break;
  case ZOOM_FACTOR:
    FindCamera(GetString(1))->zoom = GetFloat(2);
    break;
  case ADD_LIGHT:
    AddLight();
    break;
  case LIGHT_PARENT: {
    object_c *parent = FindObject(GetString(2));
    FindLight(GetString(1))->parent = parent;
    order_changed = true;
    break;
  }
  case LIGHT_TARGET: {
    object_c *target = FindObject(GetString(2));
    FindLight(GetString(1))->target = target;
    order_changed = true;
    break;
  }
  case LIGHT_POSITION:
    Place(*FindLight(GetString(1)), SET_POSITION);
    break;
  case MOVE_LIGHT:
    Place(*FindLight(GetString(1)), MOVE);
    break;
  case LIGHT_ROTATION:
    Place(*FindLight(GetString(1)), SET_ROTATION);
    break;
  case ROTATE_LIGHT:
    Place(*FindLight(GetString(1)), ROTATE);
    break;
  case LIGHT_COLOR: {
    light_c *light = FindLight(GetString(1));
    float color[3] = {0.0f, 0.0f, 0.0f};
    GetVector(2, color);
    light->color.Set(color[0], color[1], color[2]);
    break;
  }
  case LIGHT_INTENSITY:
    FindLight(GetString(1))->intensity = GetFloat(2);
    break;
  case LOAD_OBJECT:
    LoadObject();
    break;
  case OBJECT_PARENT: {
    object_c *parent = FindObject(GetString(2));
    FindObject(GetString(1))->parent = parent;
    order_changed = true;
    break;
  }
  case OBJECT_POSITION:
    Place(*FindObject(GetString(1)), SET_POSITION);
    break;
  case MOVE_OBJECT:
    Place(*FindObject(GetString(1)), MOVE);
    break;
  case OBJECT_ROTATION:
    Place(*FindObject(GetString(1)), SET_ROTATION);
    break;
  case ROTATE_OBJECT:
    Place(*FindObject(GetString(1)), ROTATE);
    break;
  case OBJECT_SIZE:
    Place(*FindObject(GetString(1)), SET_SIZE);
    break;
  case SCALE_OBJECT:
    Place(*FindObject(GetString(1)), SCALE);
    break;
  case SHOW_OBJECT:
    FindObject(GetString(1))->SetItemFlag(object_c::ITEM_VISIBLE, GetInt(2) != 0);
    break;
  case RESET_OBJECT:
    FindObject(GetString(1))->SetTime(0.0f);
    break;
  case VIEWPORT:
    SetViewport();
    break;
  case CLEAR_BUFFERS:
    scene->SetItemFlag(scene_c::SCENE_CLEAR_BUFFERS, GetInt(1) != 0);
    break;
  case BACKGROUND:
    scene->SetItemFlag(scene_c::SCENE_BACKGROUND, GetInt(1) != 0);
    break;
  case ADD_PRE_PROCESS:
    AddProcess(scene->pre_processes);
    break;
  case REMOVE_PRE_PROCESS:
    RemoveProcess(scene->pre_processes);
    break;
  case ADD_POST_PROCESS:
    AddProcess(scene->post_processes);
    break;
  case REMOVE_POST_PROCESS:
    RemoveProcess(scene->post_processes);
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
  {
    directory_scope_c scope(GetString(1));
    LoadInto(scene, scope.Name(), renderer);
  }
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
