#pragma once

#include <cstdint>

#include "base/error.h"
#include "script/demo_object.h"
#include "script/script.h"

class window_c;
class demo_c;

// Builds a demo object of one type from an "AddObject" line; name is positional argument 1.
using demo_object_factory_t = demo_object_c *(*)(demo_c &demo, script_c &script, const char *name);

// The timeline: reads the DEMO script, creates the named demo objects, forwards events to them
// and, once per tick, lets every object work and advance by the elapsed wall-clock time. It is
// the out-of-memory context for its lifetime (module "DEMO", item the script name).
class demo_c : public error_c {
public:
  demo_c(window_c *window, const char *title, const char *file_name);
  ~demo_c() override;

  // One frame: runs the script up to the next pending wait, updates and advances every object.
  // False means the demo is over.
  bool Tick();

  window_c *GetWindow() const { return window; }
  const char *GetTitle() const { return title; }
  const virtual_dl_node_c<demo_object_c> &GetObjects() const { return objects; }
  float GetCurrentTime() const { return current_time; }

  // Makes an object type known to every timeline; type words compare case-insensitively.
  static void AddObjectType(const char *type, demo_object_factory_t factory);

private:
  bool Step();
  bool WaitUntil(float t);
  demo_object_c *FindObject(const char *name) const { return objects.Find(name); }

  window_c *window;
  const char *title;
  script_c script;
  virtual_dl_node_c<demo_object_c> objects;
  uint32_t last_tick_time;
  float current_time = 0;
  float wait_target = 0;
};
