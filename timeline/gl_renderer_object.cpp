#include "timeline/gl_renderer_object.h"

#include "base/error.h"
#include "base/strings.h"
#include "loaders/open_item.h"
#include "render/gl_renderer.h"
#include "scene/scene.h"
#include "script/script.h"
#include "timeline/display_config.h"

namespace {

const char *module = "DEMO";

// A quality flag asked for by a script value: set when > 0, cleared when 0, kept when negative.
void ApplyQualityFlag(uint8_t &flags, uint8_t flag, int32_t value) {
  if (value > 0)
    flags = uint8_t(flags | flag);
  else if (value == 0)
    flags = uint8_t(flags & ~flag);
}

} // namespace

gl_renderer_object_c::gl_renderer_object_c(const char *object_name, window_c *window,
                                           const char *title, const gl_renderer_params_c &params,
                                           bool in_window)
    : demo_object_c(object_name) {
  gl_display_config_c given;
  given.width = params.width;
  given.height = params.height;
  given.color_bits = params.color_bits;
  given.depth_bits = params.depth_bits;
  gl_display_config_c display = DisplayFor(title, given);
  if (!in_window && display.width != 0 && display.height != 0)
    renderer.reset(new fullscreen_gl_renderer_c(window, display.width, display.height,
                                                display.color_bits, display.depth_bits));
  else
    renderer.reset(new windowed_gl_renderer_c(window, display.color_bits, display.depth_bits));

  if (params.near_clip >= 0)
    renderer->near_clip = params.near_clip;
  if (params.far_clip >= 0)
    renderer->far_clip = params.far_clip;
  if (params.specular_map_size >= 0)
    renderer->specular_map_size = params.specular_map_size;
  if (params.flare_size >= 0)
    renderer->flare_size = params.flare_size;
  ApplyQualityFlag(renderer->quality_flags, render_config_c::QUALITY_MIPMAPPING, params.mipmapping);
  ApplyQualityFlag(renderer->quality_flags, render_config_c::QUALITY_FILTERING, params.filtering);
  ApplyQualityFlag(renderer->quality_flags, render_config_c::QUALITY_SPECULAR_MAPS,
                   params.specular_maps);
  if (params.texture_packing >= 0)
    renderer->texture_packing = uint8_t(params.texture_packing & 3); // the field is two bits wide
}

gl_display_config_c gl_renderer_object_c::DisplayFor(const char *title,
                                                     const gl_display_config_c &given) {
  gl_display_config_c display = given;
  if (display.width == 0 || display.height == 0)
    LoadSettings(display, title);
  return display;
}

gl_renderer_object_c::~gl_renderer_object_c() {
  // The scenes return their textures to the renderer's caches, so they go first.
  scene_objects.DeleteAll();
  renderer.reset();
}

void gl_renderer_object_c::AddObject(script_c &script) {
  const char *type = script.GetString(3);
  if (!EqualsNoCase(type, "SCENE"))
    FatalError(module, type, "Unknown object!");
  const char *name = script.GetString(2);
  const char *file_name = script.GetString(4);
  scene_objects.Append(new scene_object_c(name, file_name, renderer.get()));
}

gl_renderer_object_c::scene_object_c *
gl_renderer_object_c::FindSceneObject(script_c &script) const {
  const char *name = script.GetString(2);
  demo_object_c *found = scene_objects.Find(name);
  if (!found)
    FatalError(module, name, "Object not found!");
  return static_cast<scene_object_c *>(found); // the list holds nothing else
}

void gl_renderer_object_c::AddEvent(script_c &script) { FindSceneObject(script)->AddEvent(script); }

void gl_renderer_object_c::RemoveEvent(script_c &script) {
  FindSceneObject(script)->RemoveEvent(script);
}

bool gl_renderer_object_c::Update() {
  for (demo_object_c *scene_object = scene_objects.Head(); scene_object;
       scene_object = scene_object->Next())
    scene_object->Update();
  renderer->EndFrame();
  return true;
}

void gl_renderer_object_c::Replay() {
  for (demo_object_c *scene_object = scene_objects.Head(); scene_object;
       scene_object = scene_object->Next())
    scene_object->Replay();
}

bool gl_renderer_object_c::Advance(double seconds) {
  bool active = false;
  for (demo_object_c *scene_object = scene_objects.Head(); scene_object;
       scene_object = scene_object->Next())
    if (scene_object->Advance(seconds))
      active = true;
  return active;
}

gl_renderer_object_c::scene_object_c::scene_object_c(const char *object_name, const char *file_name,
                                                     renderer_c *scene_renderer)
    : demo_object_c(object_name), renderer(scene_renderer), scene(new scene_c(file_name)) {
  LoadInto(scene.get(), file_name, renderer);
}

gl_renderer_object_c::scene_object_c::scene_object_c(const char *object_name,
                                                     std::unique_ptr<scene_c> loaded_scene,
                                                     renderer_c *scene_renderer)
    : demo_object_c(object_name), renderer(scene_renderer), scene(std::move(loaded_scene)) {}

gl_renderer_object_c::scene_object_c::~scene_object_c() {
  events.DeleteAll();
  scene.reset();
}

void gl_renderer_object_c::scene_object_c::AddEvent(script_c &script) {
  RequirePlayEvent(script, 4);
  events.Append(new play_event_c(script.GetString(3), renderer, scene.get()));
}

void gl_renderer_object_c::scene_object_c::RemoveEvent(script_c &script) {
  DeleteEvent(events, script, 3);
}

bool gl_renderer_object_c::scene_object_c::Update() {
  for (demo_event_c *event = events.Head(); event; event = event->Next())
    event->Update();
  return true;
}

void gl_renderer_object_c::scene_object_c::Replay() {
  for (demo_event_c *event = events.Head(); event; event = event->Next())
    event->Replay();
}

bool gl_renderer_object_c::scene_object_c::Advance(double seconds) {
  bool active = false;
  for (demo_event_c *event = events.Head(); event; event = event->Next())
    if (event->Advance(seconds))
      active = true;
  return active;
}

gl_renderer_object_c::scene_object_c::play_event_c::play_event_c(const char *event_name,
                                                                 renderer_c *scene_renderer,
                                                                 scene_c *played_scene)
    : demo_event_c(event_name), renderer(scene_renderer), scene(played_scene) {}

bool gl_renderer_object_c::scene_object_c::play_event_c::Update() {
  scene->Render(renderer, nullptr);
  return true;
}

bool gl_renderer_object_c::scene_object_c::play_event_c::Advance(double seconds) {
  return scene->AdvanceTime(seconds);
}

void gl_renderer_object_c::scene_object_c::play_event_c::Replay() { scene->Replay(); }
