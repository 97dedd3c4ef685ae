#include "timeline/demo.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/clock.h"

namespace {

struct object_type_c {
  const char *type;
  demo_object_factory_t factory;
};

std::vector<object_type_c> &ObjectTypes() {
  static std::vector<object_type_c> types;
  return types;
}

} // namespace

void demo_c::AddObjectType(const char *type, demo_object_factory_t factory) {
  for (object_type_c &known : ObjectTypes())
    if (EqualsNoCase(known.type, type)) {
      known.factory = factory;
      return;
    }
  ObjectTypes().push_back({type, factory});
}

demo_c::demo_c(const demo_host_c &demo_host, const char *file_name)
    : error_c("DEMO", file_name, true), host(demo_host), script(file_name),
      last_tick_time(GetMilliseconds()) {
  const char *header = script.NextCommand();
  if (!header || std::strcmp(header, "DEMO") != 0)
    Error("Unknown file format!");
  Step();
  last_tick_time = GetMilliseconds(); // loading time is not demo time
}

demo_c::~demo_c() { objects.DeleteAll(); }

bool demo_c::Step() {
  const float now = GetCurrentTime();
  if (wait.Holds(now))
    return true;
  text_place_scope_c place(script.GetFileName(), script.GetLine());
  while (const char *command = script.NextCommand()) {
    if (EqualsNoCase(command, "WaitFor")) {
      if (wait.Suspends(script.GetFloat(1), now))
        return true;
    } else if (EqualsNoCase(command, "Wait")) {
      if (wait.Suspends(script.GetFloat(1) + now, now))
        return true;
    } else if (EqualsNoCase(command, "AddObject")) {
      const char *name = script.GetString(1);
      if (demo_object_c *object = FindObject(name)) {
        object->AddObject(script);
        continue;
      }
      const char *type = script.GetString(2);
      demo_object_factory_t factory = nullptr;
      for (const object_type_c &known : ObjectTypes())
        if (EqualsNoCase(known.type, type))
          factory = known.factory;
      if (!factory)
        Error(type, "Unknown object type!");
      objects.Append(factory(*this, script, name));
    } else if (EqualsNoCase(command, "AddEvent") || EqualsNoCase(command, "RemoveEvent")) {
      const char *name = script.GetString(1);
      demo_object_c *object = FindObject(name);
      if (!object)
        Error(name, "Object not found!");
      if (EqualsNoCase(command, "AddEvent"))
        object->AddEvent(script);
      else
        object->RemoveEvent(script);
    } else {
      Error(command, "Unknown command!");
    }
  }
  return false;
}

bool demo_c::Tick(bool shown) {
  if (!Step())
    return false;
  bool active = false;
  for (demo_object_c *object = objects.Head(); object; object = object->Next()) {
    if (shown) {
      if (object->Update())
        active = true;
      continue;
    }
    // Whether an object would still be active is known only to its Update (a renderer always
    // is): a replayed tick ends the demo only when its script ends.
    object->Replay();
    active = true;
  }
  uint32_t now = GetMilliseconds();
  const double elapsed = ElapsedSeconds(last_tick_time, now);
  last_tick_time = now;
  for (demo_object_c *object = objects.Head(); object; object = object->Next())
    if (object->Advance(elapsed))
      active = true;
  current_time += elapsed;
  return active;
}

bool demo_c::SkipTo(float seconds, fixed_step_clock_c &clock, int32_t steps_per_second) {
  // Exactly as many ticks as a capture at that rate shows before the time, so that the next
  // tick shows what the capture's frame at that time shows.
  const int64_t ticks = std::llround(double(seconds) * steps_per_second);
  for (int64_t tick = 0; tick < ticks; tick++) {
    clock.Step();
    if (!Tick(false))
      return false;
  }
  for (demo_object_c *object = objects.Head(); object; object = object->Next())
    object->Resume();
  return true;
}

std::unique_ptr<demo_c> StartDemo(const demo_host_c &host, const char *file_name, float seconds,
                                  fixed_step_clock_c *capture_clock, int32_t capture_rate) {
  if (capture_clock || seconds <= 0.0f) {
    std::unique_ptr<demo_c> demo(new demo_c(host, file_name));
    if (seconds > 0.0f && !demo->SkipTo(seconds, *capture_clock, capture_rate))
      return nullptr;
    return demo;
  }
  fixed_step_clock_c replay_clock(replay_rate);
  std::unique_ptr<demo_c> demo;
  {
    // The objects are made and brought to the time on the replay clock, and a timeline that
    // ends or fails on the way is gone before the wall clock is back; the music plays on.
    clock_scope_c replaying(&replay_clock);
    std::unique_ptr<demo_c> replayed(new demo_c(host, file_name));
    if (replayed->SkipTo(seconds, replay_clock, replay_rate))
      demo = std::move(replayed);
  }
  if (demo)
    demo->RestartTickClock();
  return demo;
}

void demo_c::RestartTickClock() { last_tick_time = GetMilliseconds(); }

void demo_c::Pause(bool paused) {
  for (demo_object_c *object = objects.Head(); object; object = object->Next())
    object->Pause(paused);
}
