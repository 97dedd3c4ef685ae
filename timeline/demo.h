#pragma once

#include <cstdint>
#include <memory>

#include "base/error.h"
#include "scene/random_states.h"
#include "script/script.h"
#include "script/timed_wait.h"
#include "timeline/demo_object.h"

class window_c;
class demo_c;
class fixed_step_clock_c;

// Where a timeline plays: the program's window (null for none) and title, and whether its
// renderers draw in the window as it is, whatever their lines and the stored display settings
// say (the author's window).
struct demo_host_c {
  window_c *window = nullptr;
  const char *title = "K-Vale";
  bool renderers_in_window = false;
};

// Builds a demo object of one type from an "AddObject" line; name is positional argument 1.
using demo_object_factory_t = demo_object_c *(*)(demo_c &demo, script_c &script, const char *name);

// The timeline: reads the DEMO script, creates the named demo objects, forwards events to them
// and, once per tick, lets every object work and advance by the elapsed wall-clock time. It is
// the out-of-memory context for its lifetime (module "DEMO", item the script name).
class demo_c : public error_c {
public:
  demo_c(const demo_host_c &host, const char *file_name);
  ~demo_c() override;

  // One frame: runs the script up to the next pending wait, updates and advances every object.
  // False means the demo is over. A tick that is not shown replays the objects instead of
  // updating them: their state moves on, but nothing is drawn or heard.
  bool Tick(bool shown = true);
  // Brings the demo to the time (seconds) in ticks of exactly 1/steps_per_second on the clock,
  // which must be the program's clock, without showing them, then resumes the objects (the
  // music seeks to where it would be). False when the demo ended on the way.
  bool SkipTo(float seconds, fixed_step_clock_c &clock, int32_t steps_per_second);
  // The next tick measures its time from now: time spent outside the ticks (a pause, a seek)
  // is not demo time.
  void RestartTickClock();
  // Holds or releases the objects that play by themselves.
  void Pause(bool paused);

  window_c *GetWindow() const { return host.window; }
  const char *GetTitle() const { return host.title; }
  bool RenderersInWindow() const { return host.renderers_in_window; }
  // The random numbers of this run, handed to every renderer it makes.
  random_states_c &GetRandomStates() { return random_states; }
  const virtual_dl_node_c<demo_object_c> &GetObjects() const { return objects; }
  float GetCurrentTime() const { return float(current_time); }

  // Makes an object type known to every timeline; type words compare case-insensitively.
  static void AddObjectType(const char *type, demo_object_factory_t factory);

private:
  bool Step();
  demo_object_c *FindObject(const char *name) const { return objects.Find(name); }

  demo_host_c host;
  random_states_c random_states;
  script_c script;
  virtual_dl_node_c<demo_object_c> objects;
  uint32_t last_tick_time;
  // Summed in double, so that the steps of a fixed clock add up to the whole seconds they make
  // (in float, 60 steps of 1/60 s make more than 1 s, and a wait for 1 s would end a frame late).
  double current_time = 0;
  timed_wait_c wait; // on the demo's time
};

// Builds the timeline of the script and brings it to the time (seconds) as if it had played up
// to there, without showing anything (demo_c::SkipTo). On a capture's clock the ticks are the
// capture's; otherwise they are ticks of 1/replay_rate second on a clock of their own, and the
// wall clock takes over afterwards. Null when the demo ended before the time. The random
// numbers of star balls and flare streaks are the new timeline's own, so a demo built anew in
// the same process shows what a fresh run shows.
std::unique_ptr<demo_c> StartDemo(const demo_host_c &host, const char *file_name, float seconds,
                                  fixed_step_clock_c *capture_clock = nullptr,
                                  int32_t capture_rate = 0);

// Ticks a second when replaying for the wall clock.
const int32_t replay_rate = 60;
