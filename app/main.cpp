// The player: shows the display setup, opens the window, builds the timeline from k-vale.dem
// and ticks it whenever no window event waits, until the script ends, no object is active,
// Escape is pressed or the window is closed. With --dump it describes one content file instead.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include <unistd.h>

#include "app/demo.h"
#include "audio/mp3_player.h"
#include "base/error.h"
#include "files/zar.h"
#include "loaders/open_item.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/display_config.h"
#include "render/headless_renderer.h"
#include "scene/object.h"

namespace {

const char *app_name = "K-Vale";

// Runs the window and its timeline. The timeline is deleted before the window, on every path
// out of here, so its objects release what they hold while the window still exists.
void RunDemo() {
  window_c window(app_name);
  std::unique_ptr<demo_c> demo(new demo_c(&window, app_name, "k-vale.dem"));
  RaiseThreadPriority();
  bool active = window.HasFocus();
  for (;;) {
    window_event_e event;
    bool quit = false;
    while (!quit && window.PollEvent(event)) {
      if (event == WINDOW_EVENT_ACTIVATE)
        active = true;
      else if (event == WINDOW_EVENT_DEACTIVATE)
        active = false;
      else if (event == WINDOW_EVENT_ESCAPE || event == WINDOW_EVENT_CLOSE)
        quit = true;
    }
    if (quit)
      return;
    if (!active) {
      window.WaitEvent();
      continue;
    }
    if (!demo->Tick())
      return;
  }
}

// Opens one content file as the engine would and writes its description on standard output.
// The file comes from k-vale.zar when the working directory has one, else from the directory
// itself. No display is needed: the maps' images are decoded and checked, but no texture is
// made.
void DumpItem(const char *file_name) {
  std::unique_ptr<zar_c> archive;
  if (access("k-vale.zar", F_OK) == 0)
    archive.reset(new zar_c("k-vale.zar"));
  headless_renderer_c renderer;
  std::unique_ptr<object_c> item(OpenItem(file_name, &renderer));
  item->Dump(std::cout);
  std::cout.flush();
}

} // namespace

int main(int argc, char **argv) {
  bool batch = argc == 2 && std::strcmp(argv[1], "--batch") == 0;
  bool dump = argc == 3 && std::strcmp(argv[1], "--dump") == 0;
  if (argc > 1 && !batch && !dump) {
    std::fprintf(stderr, "usage: %s [--batch | --dump FILE]\n", argv[0]);
    return 2;
  }

  // Every message goes to standard error; outside batch runs and dumps it is also shown in a
  // box.
  report_channel_c channel;
  channel.stream = stderr;
  channel.window = !batch && !dump;
  SetWarningChannel(channel);
  SetErrorChannel(channel);
  SetMessageBoxHandler(ShowMessageBox);
  demo_c::AddObjectType("MP3_PLAYER", CreateMp3Player);

  try {
    if (dump) {
      error_c top_level(app_name, nullptr, true);
      DumpItem(argv[2]);
      return 0;
    }
    // The display setup comes first; cancelling it ends the program without a demo. Batch runs
    // skip it and keep the stored settings as they are.
    if (!batch && !RunDisplaySetup(app_name))
      return 0;
    error_c top_level(app_name, nullptr, true);
    zar_c archive("k-vale.zar"); // every file from here on comes from the archive
    RunDemo();
  } catch (const fatal_error_c &error) {
    ReportError(error);
    return 255;
  }
  return 0;
}
