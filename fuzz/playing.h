#pragma once

// Loading and playing items the way the player does: a renderer without a display (the one
// --dump uses, whose texture makers decode and check every image), scenes prepared and then
// played for a few frames (each frame rendered and the scene's time advanced, so that scene
// scripts resume), and every item described as --dump would.

#include <memory>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "loaders/open_item.h"
#include "render/headless_renderer.h"
#include "scene/object.h"
#include "scene/scene.h"

inline void Play(scene_c &scene, renderer_c &renderer) {
  for (int frame = 0; frame < 6; frame++) {
    scene.Render(&renderer, nullptr);
    renderer.EndFrame();
    scene.AdvanceTime(0.4f);
  }
}

inline void Describe(object_c &item) {
  std::ostringstream out;
  item.Dump(out);
}

// Loads the input as the object of a scene, lit and seen by a camera, describes it, and plays
// the scene, so that the object is culled, lit and drawn as its loader made it.
inline void LoadAndPlayObject(const uint8_t *data, size_t size) {
  fuzz_files_c files(data, size);
  files.files["scene"] = "SCENE\n"
                         "AddCamera camera\n"
                         "CameraPosition camera {0 0 -10}\n"
                         "AddLight light POINT\n"
                         "LightPosition light {0 5 -5}\n"
                         "LoadObject input\n";
  headless_renderer_c renderer;
  ExpectingFatalErrors([&] {
    scene_c scene("scene");
    LoadInto(&scene, "scene", &renderer);
    for (object_c *object = scene.objects.Head(); object; object = object->Next())
      Describe(*object);
    Play(scene, renderer);
  });
}

// Loads the input as a scene file of any format, as scene files include one another and the
// renderer's demo objects load their scenes; describes the scene and plays it.
inline void LoadAndPlayScene(const uint8_t *data, size_t size) {
  fuzz_files_c files(data, size);
  headless_renderer_c renderer;
  ExpectingFatalErrors([&] {
    scene_c scene(fuzz_files_c::input_name);
    LoadInto(&scene, fuzz_files_c::input_name, &renderer);
    Describe(scene);
    Play(scene, renderer);
  });
}
