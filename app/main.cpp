// The player: shows the display setup, opens the window, builds the timeline from k-vale.dem
// and ticks it whenever no window event waits, until the script ends, no object is active,
// Escape is pressed or the window is closed. With --dump it describes one content file instead;
// with --capture or --video it records the demo.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include <unistd.h>

#include "app/capture.h"
#include "app/dev_mode.h"
#include "app/video_export.h"
#include "base/error.h"
#include "files/zar.h"
#include "loaders/open_item.h"
#include "platform/gl_context.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/headless_renderer.h"
#include "scene/object.h"
#include "timeline/demo.h"
#include "timeline/display_config.h"
#include "timeline/gl_renderer_type.h"
#include "timeline/mp3_player.h"

namespace {

const char *app_name = "K-Vale";
const uint32_t idle_wait_ms = 4; // short next to any wait a script or the music can ask for

// Runs the window and its timeline from the time (seconds) on. The timeline is deleted before
// the window, on every path out of here, so its objects release what they hold while the window
// still exists. A recording steps its clock before every tick and ticks as fast as it can,
// focused or not.
void RunDemo(recording_c *recording, float from) {
  window_c window(app_name);
  std::unique_ptr<demo_c> demo =
      recording ? StartDemo({&window, app_name}, "k-vale.dem", from, &recording->GetClock(),
                            recording->GetFramesPerSecond())
                : StartDemo({&window, app_name}, "k-vale.dem", from);
  if (!demo)
    return;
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
    if (recording) {
      recording->Step();
      if (!demo->Tick())
        return;
      continue;
    }
    if (!active) {
      window.WaitEvent();
      continue;
    }
    uint32_t swaps = GetGLSwapCount();
    if (!demo->Tick())
      return;
    // A frame waits for the display's retrace in its buffer swap; a tick without one (music
    // only, or a script waiting with nothing to draw) waits briefly for an event instead, so
    // that the loop does not spin. The demo clock is the wall clock either way.
    if (GetGLSwapCount() == swaps)
      window.WaitEvent(idle_wait_ms);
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

// What the command line asks for.
struct arguments_c {
  bool batch = false;
  const char *dump = nullptr;    // the file to describe
  const char *capture = nullptr; // the directory to capture into
  const char *video = nullptr;   // the video file to make
  int32_t fps = 60;
  float from = 0.0f; // seconds
  bool dev = false;
  const char *folder = nullptr;               // the content folder --dev plays, if given
  float loop_start = -1.0f, loop_end = -1.0f; // --loop A B, seconds
};

// A whole positive decimal number that fits 32 bits, and nothing else.
bool ParseFps(const char *text, int32_t &fps) {
  if (!*text)
    return false;
  int64_t value = 0;
  for (const char *c = text; *c; c++) {
    if (*c < '0' || *c > '9')
      return false;
    value = value * 10 + (*c - '0');
    if (value > INT32_MAX)
      return false;
  }
  fps = int32_t(value);
  return fps > 0;
}

// A time in seconds: a finite decimal number from 0 on, and nothing else (strtod alone would
// also take leading blanks, hexadecimal numbers, "inf" and "nan").
bool ParseTime(const char *text, float &seconds) {
  if (std::strspn(text, "0123456789.eE+-") != std::strlen(text))
    return false;
  char *end = nullptr;
  const double value = std::strtod(text, &end);
  if (!*text || *end || !(value >= 0.0 && value <= 1e6))
    return false;
  seconds = float(value);
  return true;
}

// False for a command line the player does not understand. "--dump FILE" stands alone; the
// other options come in any order, each at most once, "--capture" and "--video" not together,
// and "--fps" only with one of them.
bool ParseArguments(int argc, char **argv, arguments_c &arguments) {
  if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
    arguments.dump = argv[2];
    return true;
  }
  bool fps_given = false, from_given = false, loop_given = false;
  for (int i = 1; i < argc; i++) {
    bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--batch") == 0 && !arguments.batch) {
      arguments.batch = true;
    } else if (std::strcmp(argv[i], "--capture") == 0 && has_value && !arguments.capture) {
      arguments.capture = argv[++i];
    } else if (std::strcmp(argv[i], "--video") == 0 && has_value && !arguments.video) {
      arguments.video = argv[++i];
    } else if (std::strcmp(argv[i], "--fps") == 0 && has_value && !fps_given) {
      fps_given = true;
      if (!ParseFps(argv[++i], arguments.fps))
        return false;
    } else if (std::strcmp(argv[i], "--from") == 0 && has_value && !from_given) {
      from_given = true;
      if (!ParseTime(argv[++i], arguments.from))
        return false;
    } else if (std::strcmp(argv[i], "--loop") == 0 && i + 2 < argc && !loop_given) {
      loop_given = true;
      if (!ParseTime(argv[i + 1], arguments.loop_start) ||
          !ParseTime(argv[i + 2], arguments.loop_end) || arguments.loop_end <= arguments.loop_start)
        return false;
      i += 2;
    } else if (std::strcmp(argv[i], "--dev") == 0 && !arguments.dev) {
      arguments.dev = true;
      if (has_value && std::strncmp(argv[i + 1], "--", 2) != 0)
        arguments.folder = argv[++i];
    } else {
      return false;
    }
  }
  if ((arguments.capture && arguments.video) ||
      (arguments.dev && (arguments.capture || arguments.video)) || (loop_given && !arguments.dev))
    return false;
  // A loop plays from its start unless told otherwise.
  if (loop_given && !from_given)
    arguments.from = arguments.loop_start;
  return !fps_given || arguments.capture || arguments.video;
}

} // namespace

int main(int argc, char **argv) {
  arguments_c arguments;
  if (!ParseArguments(argc, argv, arguments)) {
    std::fprintf(stderr,
                 "usage: %s [--batch] [--from SECONDS] [--capture DIR [--fps N] | --video FILE "
                 "[--fps N] | --dev [DIR] [--loop A B]] | --dump FILE\n",
                 argv[0]);
    return 2;
  }
  bool dump = arguments.dump != nullptr;
  // Recordings and the author's window show no display setup either.
  bool batch = arguments.batch || arguments.capture || arguments.video || arguments.dev;

  // Every message goes to standard error; outside batch runs, recordings and dumps, which run
  // unattended, it is also shown in a box.
  report_channel_c channel;
  channel.stream = stderr;
  channel.window = !arguments.batch && !arguments.capture && !arguments.video && !dump;
  warning_channel_scope_c warnings(channel);
  error_channel_scope_c errors(channel);
  message_box_scope_c boxes(ShowMessageBox);
  demo_c::AddObjectType("MP3_PLAYER", CreateMp3Player);
  demo_c::AddObjectType("GL_RENDERER", CreateGlRenderer);

  try {
    if (dump) {
      error_c top_level(app_name, nullptr, true);
      DumpItem(arguments.dump);
      return 0;
    }
    // The display setup comes first; cancelling it ends the program without a demo. Batch runs
    // skip it and keep the stored settings as they are.
    if (!batch && !RunDisplaySetup(app_name))
      return 0;
    error_c top_level(app_name, nullptr, true);
    // A recording checks where it goes before anything loads or plays; it outlives the timeline,
    // whose music closes on the recording's clock, and is finished once the timeline is gone.
    std::unique_ptr<recording_c> recording;
    if (arguments.capture)
      recording.reset(new capture_c(arguments.capture, arguments.fps));
    else if (arguments.video)
      recording.reset(new video_export_c(arguments.video, arguments.fps));
    if (arguments.dev) {
      dev_options_c options;
      options.from = arguments.from;
      options.folder = arguments.folder;
      options.loop_start = arguments.loop_start;
      options.loop_end = arguments.loop_end;
      RunDevMode(app_name, options);
      return 0;
    }
    zar_c archive("k-vale.zar"); // every file from here on comes from the archive
    RunDemo(recording.get(), arguments.from);
    if (recording)
      recording->Finish();
  } catch (const fatal_error_c &error) {
    ReportError(error);
    return 255;
  }
  return 0;
}
