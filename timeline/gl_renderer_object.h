#pragma once

#include <cstdint>
#include <memory>

#include "base/lists.h"
#include "timeline/demo_object.h"
#include "timeline/display_config.h"

class gl_renderer_c;
class renderer_c;
class scene_c;
class script_c;
class window_c;

// The named parameters of an "AddObject" line of type "GL_RENDERER", as the line gives them or
// as "not given": 0 for the four display values, -1 for the rest.
struct gl_renderer_params_c {
  int32_t width = 0;              // "WIDTH" / "W"
  int32_t height = 0;             // "HEIGHT" / "H"
  int32_t color_bits = 0;         // "COLOR_BITS" / "BPP"
  int32_t depth_bits = 0;         // "DEPTH_BITS" / "DEPTH"
  float near_clip = -1.0f;        // "NEAR_CLIP" / "NEAR"
  float far_clip = -1.0f;         // "FAR_CLIP" / "FAR"
  int32_t specular_map_size = -1; // "SPECULAR_MAP_SIZE" / "SPECMAP"
  int32_t flare_size = -1;        // "FLARE_SIZE" / "FLARE"
  int32_t mipmapping = -1;        // "MIPMAPPING" / "MIP"
  int32_t filtering = -1;         // "FILTERING" / "FILT"
  int32_t specular_maps = -1;     // "SPECULAR_MAPS" / "SPECMAPS"
  // "TEXTURE_PACKING" / "PACKING": "DEFAULT" 0, "BEST_QUALITY" 1, "OPTIMAL" 2, "SMALLEST_SIZE" 3.
  int32_t texture_packing = -1;
};

// The OpenGL renderer as a demo object: it owns one renderer, made full screen or in the window
// when the timeline creates it, and the scenes that later "AddObject" lines of type "SCENE" load
// for it. Each scene is drawn and its clock runs only while a "PLAY" event of it exists; every
// tick draws the played scenes in the order they were loaded and then shows the frame, so a
// frame with nothing played still ends with a buffer swap. Its Update always answers true: a
// renderer object keeps the demo running until the script or another object ends it.
//
// Errors are fatal with module "DEMO" and are raised before anything changes: "Unknown object!"
// (a sub-object that is not "SCENE"), "Object not found!" (no scene object of that name),
// "Unknown event!" (an event that is not "PLAY") and "Event not found!" (no event of that name),
// each with the offending word or name as item.
class gl_renderer_object_c : public demo_object_c {
public:
  // One loaded scene and the events that play it. Its time moves only through the Advance of
  // its events, so a scene played from its loading shows its time 0 in its first frame, stops
  // where it was when its last event goes, and goes on from there with the next one.
  class scene_object_c : public demo_object_c {
  public:
    // While it exists its scene is drawn once and advanced once per tick.
    class play_event_c : public demo_event_c {
    public:
      play_event_c(const char *event_name, renderer_c *renderer, scene_c *scene);

      // One frame of the scene at its current time, through the scene's own camera.
      bool Update() override;
      // Runs the scene's clock; false once the scene has finished.
      bool Advance(double seconds) override;
      // The scene's state as after a frame, without drawing it.
      void Replay() override;

    private:
      renderer_c *renderer; // not owned
      scene_c *scene;       // not owned
    };

    // Makes an empty scene named after the file and loads the file into it for the renderer,
    // at once: loading happens where the "AddObject" line stands in the timeline.
    scene_object_c(const char *object_name, const char *file_name, renderer_c *renderer);
    // Takes a scene that is already loaded and owns it.
    scene_object_c(const char *object_name, std::unique_ptr<scene_c> loaded_scene,
                   renderer_c *renderer);
    // Deletes the events from the last to the first, then the scene.
    ~scene_object_c() override;

    // "AddEvent" renderer scene event "PLAY": appends a play event named by argument 3.
    void AddEvent(script_c &script) override;
    // "RemoveEvent" renderer scene event: deletes the first event named by argument 3.
    void RemoveEvent(script_c &script) override;
    // Draws the scene once per event; always true.
    bool Update() override;
    // Advances the scene once per event; true when any event answered true.
    bool Advance(double seconds) override;
    void Replay() override;

    scene_c *GetScene() const { return scene.get(); }
    const virtual_dl_node_c<demo_event_c> &GetEvents() const { return events; }

  private:
    renderer_c *renderer; // not owned
    std::unique_ptr<scene_c> scene;
    virtual_dl_node_c<demo_event_c> events;
  };

  // The display values are those of DisplayFor: a width and a height make the full-screen
  // renderer, otherwise the renderer draws in the window as it is; in_window draws there
  // whatever the values and the stored settings say (the author's window). The other values change
  // the renderer's configuration only when given: clip planes and sizes when >= 0; the mipmapping,
  // filtering and specular-map flags are set when > 0 and cleared when 0; texture packing
  // replaces the packing the renderer chose from its colour depth when >= 0.
  gl_renderer_object_c(const char *object_name, window_c *window, const char *title,
                       const gl_renderer_params_c &params, bool in_window = false);
  // The display values the renderer is made with. Without a width or a height the user's choice
  // stored for the title counts: every stored value replaces the given one, so a stored mode
  // wins over a script that gives only half of one. A value the store lacks stays as given,
  // so a script's colour and depth bits still count when nothing has been stored.
  static gl_display_config_c DisplayFor(const char *title, const gl_display_config_c &given);

  // Deletes the scene objects from the last to the first, then the renderer, which gives the
  // display its desktop mode back.
  ~gl_renderer_object_c() override;

  // "AddObject" renderer scene "SCENE" file: loads the file as a new scene object.
  void AddObject(script_c &script) override;
  // "AddEvent" and "RemoveEvent" go to the scene object named by argument 2.
  void AddEvent(script_c &script) override;
  void RemoveEvent(script_c &script) override;
  // Draws the played scenes, then shows the frame; always true.
  bool Update() override;
  // Advances every scene object; true when any answered true.
  bool Advance(double seconds) override;
  // Replays the played scenes; shows no frame.
  void Replay() override;

  gl_renderer_c *GetRenderer() const { return renderer.get(); }
  const virtual_dl_node_c<demo_object_c> &GetSceneObjects() const { return scene_objects; }

private:
  scene_object_c *FindSceneObject(script_c &script) const;

  std::unique_ptr<gl_renderer_c> renderer;
  virtual_dl_node_c<demo_object_c> scene_objects;
};
