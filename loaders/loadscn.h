#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "files/fshell.h"
#include "scene/scene.h"
#include "script/script.h"
#include "script/timed_wait.h"

class ifsfile_c;
class renderer_c;

// A scene command file: a command script whose first command is exactly "SCENE", which builds a
// scene (cameras, lights, objects, included scene files, placement, viewport, screen processes)
// and goes on changing it while it plays. "WaitFor" and "Wait" suspend the script until the
// scene's time (GetSceneTime) reaches the time waited for; the scene then keeps the loader as
// one of its scripts and resumes it once per frame, so the commands after a wait act in the
// first frame whose time has reached it, before that frame's items are placed. A file that
// includes a command file which suspends waits for it to finish before its own next command.
// Items added or re-linked by a resumed script join the scene's evaluation order in the same
// frame.
//
// Command names match in any letter case; items are found by name in their own list of the
// scene. Angles are given in degrees. A file argument with a directory part is opened from that
// directory, relative to the current one, which is restored afterwards whatever happens.
// Errors are fatal with module "K7R" and the name concerned as item ("Unknown command!",
// "Cannot find item!", "Unknown process!", "Out of memory!"); argument errors are the command
// reader's.
class loadscn_c : public script_c, public scene_script_c {
public:
  // True when the file's first command is exactly "SCENE".
  static bool IsSceneFile(const ifsfile_c &file);
  // Loads the file into the scene: runs it up to its end or its first wait; a suspended loader
  // stays with the scene as a script. Takes the file when the loader keeps it. A file that is
  // not a scene command file is "Unknown file format!".
  static void Load(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer);
  // Loads the file as Load does, but passes every wait at once: the commands after a wait run
  // straight on, from the root directory as a resumed script runs them, and so do those of the
  // command files it includes and of the file that includes one that waited. What packing
  // checks, so that an error anywhere in a file is met without playing it.
  static void LoadThroughWaits(scene_c &scene, std::unique_ptr<ifsfile_c> &file,
                               renderer_c *renderer);

  // Reads over the file, which it owns from then on.
  explicit loadscn_c(std::unique_ptr<ifsfile_c> file);
  ~loadscn_c() override;

  // Reads the first command: true when it is exactly "SCENE". Words after it do not matter.
  bool check_header();
  // Runs the commands with the given scene and renderer (null: those given before) until the end
  // of the file (true), or until a wait for a time the scene has not reached or an included
  // command file that is still running (false).
  bool run(scene_c *target_scene, renderer_c *target_renderer);
  // Goes on after a wait.
  virtual bool resume();
  // One frame of a suspended script: resumes it, then rebuilds the scene's evaluation order
  // when commands added or re-linked items.
  bool Step() override;

private:
  // The commands by name, each with its handler.
  struct command_c;
  static const command_c commands[];

  // Whether the script goes on past a wait for the time: when the scene has reached it, or when
  // waits are passed at once; from the first wait passed so, it goes on from the root.
  bool Passes(float target, float now);

  // Items by name in their own list of the scene, else "Cannot find item!" with the name.
  camera_c *FindCamera(const char *name) const;
  light_c *FindLight(const char *name) const;
  object_c *FindObject(const char *name) const;
  process_c *FindProcess(virtual_dl_node_c<process_c> &list, const char *name) const;
  // Argument n as degrees, in radians.
  void GetAngles(int n, float angles[3]) const;
  // Sets or changes the item's position, rotation or scale by the vector of argument 2.
  void Place(track_c &item, int how) const;
  // A placement command: the item named by argument 1, found by find, placed as how says.
  template <class item_t, item_t *(loadscn_c::*find)(const char *) const, int how>
  static bool PlaceCommand(loadscn_c &loader);

  void AddCamera();
  void AddLight();
  void AddProcess(virtual_dl_node_c<process_c> &list);
  void RemoveProcess(virtual_dl_node_c<process_c> &list);
  // False when the included file left a script running: this one waits for it.
  bool IncludeScene();
  void LoadObject();
  void SetViewport();

  std::unique_ptr<ifsfile_c> text;
  scene_c *scene = nullptr;       // not owned
  renderer_c *renderer = nullptr; // not owned
  timed_wait_c wait;              // on the scene's time
  bool order_changed = false;     // items added or re-linked since the order was built
  std::optional<current_directory_scope_c> from_root; // once a wait is passed at once
};
