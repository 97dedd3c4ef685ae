#pragma once

#include "base/lists.h"

class script_c;

// Base of everything the DEMO script can create: a named item of the timeline's object list.
// The command handlers get the reader positioned on the script line; positional argument 1 is
// the object's name. Update and Advance answer whether the object is still active.
class demo_object_c : public virtual_dl_item_c<demo_object_c> {
public:
  // Base of the events an object schedules for itself; the object owns and drives them.
  class demo_event_c : public virtual_dl_item_c<demo_event_c> {
  public:
    explicit demo_event_c(const char *event_name = nullptr)
        : virtual_dl_item_c<demo_event_c>(event_name) {}
    virtual bool Update() = 0;
    virtual bool Advance(double) { return true; }
    // Update's state changes without picture or sound, as for the object.
    virtual void Replay() {}
  };

  explicit demo_object_c(const char *object_name) : virtual_dl_item_c<demo_object_c>(object_name) {}

  virtual void AddEvent(script_c &) {}
  virtual void RemoveEvent(script_c &) {}
  virtual void AddObject(script_c &) {}
  virtual bool Update() = 0;
  virtual bool Advance(double) { return true; }
  // Seeking: Replay stands for Update in the ticks that bring the demo to a time without
  // showing it (the object's state moves on as Update would move it, but nothing is drawn or
  // heard); Resume comes once after them, before the first tick that is shown.
  virtual void Replay() {}
  virtual void Resume() {}
  // Holds or releases what plays by itself (the music) while the demo is paused.
  virtual void Pause(bool) {}

protected:
  // "AddEvent"'s type word, argument n: "PLAY" is the one event type of the timeline's objects;
  // any other word is "Unknown event!" (module "DEMO", the word as item).
  static void RequirePlayEvent(const script_c &script, int n);
  // "RemoveEvent": the first event of the list named by argument n is taken off it and deleted;
  // none of that name is "Event not found!" (module "DEMO", the name as item).
  static void DeleteEvent(virtual_dl_node_c<demo_event_c> &events, const script_c &script, int n);
};
