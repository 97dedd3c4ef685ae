#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "base/lists.h"
#include "image/image.h"
#include "scene/boundvolume.h"
#include "scene/camera.h"
#include "scene/envelope.h"
#include "scene/fog.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/process.h"

// A script that goes on running while its scene plays (a scene command file that stopped on a
// wait). The scene steps it once per frame and deletes it once it has finished.
class scene_script_c {
public:
  virtual ~scene_script_c() = default;
  // Runs the script as far as it may go this frame; true once it has finished.
  virtual bool Step() = 0;
};

// The unit the renderer plays: everything loaded from one scene file (frame clocks with their
// envelopes, screen processes, cameras, lights and objects) and the scene-wide settings. A scene
// is itself an object, so a scene file loaded into another scene is drawn as a nested scene with
// its own clocks. Items are evaluated in an order where every item comes after its parent, its
// target and its dependency; items whose links form a cycle are ordered as far as they can be
// and still evaluated. Allocation failures are "Out of memory!" (module "K7R", the scene's name).
class scene_c : public object_c, public boundbox_c {
public:
  enum : uint16_t {
    SCENE_CLEAR_BUFFERS = 0x0100, // clear the frame buffers before drawing
    SCENE_BACKGROUND = 0x0200,    // when clearing, fill with the backdrop
    SCENE_LENS_FLARES = 0x0400,   // the scene's lens flares are drawn
  };

  // Visible, lit, fogged, clearing with the backdrop, lens flares on.
  explicit scene_c(const char *scene_name);
  // Deletes the fog, the backdrop, the evaluation order, the objects, the lights, the cameras,
  // the clocks and the scripts, in that order.
  ~scene_c() override;

  const vec3_c &GetMinCorner() override { return boundbox_c::GetMinCorner(); }
  const vec3_c &GetMaxCorner() override { return boundbox_c::GetMaxCorner(); }
  // A nested scene: evaluates its clocks and items relative to itself and draws its objects
  // with the lights of the enclosing scene, each culled by its own box where it stands.
  void Draw(renderer_c *renderer, scene_c *scene, camera_c *camera, int32_t clip_flags) override;
  // Sets or advances the playing time, every clock and every object; false once a clock has
  // stopped, which also hides the scene. A scene without clocks never stops by itself.
  bool SetTime(float seconds) override;
  bool AdvanceTime(double seconds) override;
  // Steps every object, then the innermost script; a script that finishes is deleted and the
  // one that included it goes on in the same frame.
  void Step() override;
  int32_t CountPoints() override;
  int32_t CountFaces() override;
  int32_t CountMaterials() override;
  void Dump(std::ostream &out) override;

  // After loading: the evaluation order, then the box around all objects.
  void Prepare();
  // Updates every item in evaluation order with the parent (the scene itself when nested), then
  // the camera and the ambient light when a camera is given.
  void UpdateItems(camera_c *camera, transformation_c *enclosing);
  // One frame of a top-level scene with the given camera, else the first of its list. Without
  // any camera it clears and runs its processes but draws no objects.
  void Render(renderer_c *renderer, camera_c *camera);
  // What a frame of Render does to the scene's state, without drawing: evaluates the clocks and
  // steps the scripts, and does the same for the nested scenes a frame would draw.
  void Replay();
  // Evaluates every frame clock at its current frame.
  void EvaluateClocks();
  // Sets or clears the repeat bit of every clock.
  void SetRepeat(bool repeat);
  // The time scripts wait on, in frames: the current frame of the first clock, or without
  // clocks the playing time at 30 frames a second.
  float GetSceneTime() const;

  // The fog record, null when the scene has no fog. Envelopes of loaded files may drive the
  // record's members, so a record once made stays with the scene until it goes: removing the fog
  // only hides it, and setting it again reuses it.
  fog_c *GetFog() const { return fog_on ? fog.get() : nullptr; }
  // The fog on, with a record of zeros but for the type bits.
  fog_c &SetFog(int32_t flags);
  void RemoveFog() { fog_on = false; }

  // The items in evaluation order: objects then lights, each after what it depends on.
  transformation_c *const *GetOrder() const { return order.data(); }
  int32_t GetOrderCount() const { return int32_t(order.size()); }

  // The scripts still running, outermost first. Only the innermost (the last) is resumed: a
  // script that included another one which is still running goes on once that one has
  // finished. A script that stops while running inside another is kept just after the scripts
  // that were there before it started, so the stack keeps the order of the includes.
  std::vector<std::unique_ptr<scene_script_c>> scripts;
  dl_node_c<frame_clock_c> clocks;
  virtual_dl_node_c<process_c> pre_processes;
  virtual_dl_node_c<process_c> post_processes;
  virtual_dl_node_c<camera_c> cameras;
  virtual_dl_node_c<light_c> lights;
  virtual_dl_node_c<object_c> objects;
  vec3_c ambient_color;
  float ambient_intensity = 0.0f;
  vec3_c ambient_light;         // ambient colour x intensity, recomputed every frame
  float flare_intensity = 1.0f; // multiplies every lens flare's intensity
  vec3_c backdrop_color;
  std::unique_ptr<image_c> backdrop;
  float viewport_x = 0.0f, viewport_y = 0.0f; // lower-left corner, fractions of the window
  float viewport_width = 1.0f, viewport_height = 1.0f;
  double playing_time = 0.0; // seconds, as SetTime and AdvanceTime give them

private:
  void OrderItems();
  void ComputeBox();
  template <class change_t> bool ChangeTime(change_t change);
  int32_t SumOverObjects(int32_t (object_c::*count)());

  std::vector<transformation_c *> order;
  std::unique_ptr<fog_c> fog;
  bool fog_on = false;
};
