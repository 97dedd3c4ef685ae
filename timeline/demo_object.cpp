#include "timeline/demo_object.h"

#include "base/error.h"
#include "base/strings.h"
#include "script/script.h"

namespace {
const char *module = "DEMO";
} // namespace

void demo_object_c::RequirePlayEvent(const script_c &script, int n) {
  const char *word = script.GetString(n);
  if (!EqualsNoCase(word, "PLAY"))
    FatalError(module, word, "Unknown event!");
}

void demo_object_c::DeleteEvent(virtual_dl_node_c<demo_event_c> &events, const script_c &script,
                                int n) {
  const char *name = script.GetString(n);
  demo_event_c *event = events.Find(name);
  if (!event)
    FatalError(module, name, "Event not found!");
  events.Remove(event);
  delete event;
}
