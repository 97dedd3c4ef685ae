#include "app/dev_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/demo.h"
#include "app/gl_renderer_type.h"
#include "base/error.h"
#include "files/zar.h"
#include "platform/clock.h"
#include "platform/gl_context.h"
#include "platform/text_overlay.h"
#include "platform/window.h"

namespace {

const char *archive_name = "k-vale.zar";
const int window_width = 1024, window_height = 576;
const float seek_step = 5.0f;

// The archive mounted from private copies of k-vale.zar. Take copies the file as it is now and
// mounts the copy; Keep forgets the copy that played before, Restore goes back to it.
class archive_copies_c {
public:
  archive_copies_c() {
    char pattern[] = "/tmp/k-vale-dev-XXXXXX";
    if (!mkdtemp(pattern))
      FatalError("K-Vale", "/tmp", "Unable to create directory!");
    directory = pattern;
  }
  ~archive_copies_c() {
    mounted.reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  void Take() {
    mounted.reset();
    previous = current;
    current = directory + "/" + std::to_string(++copies) + ".zar";
    std::error_code error;
    if (!std::filesystem::copy_file(archive_name, current, error))
      FatalError("ZAR", archive_name, "File does not exist!");
    mounted.reset(new zar_c(current.c_str()));
  }
  void Keep() {
    if (!previous.empty())
      std::filesystem::remove(previous);
    previous.clear();
  }
  void Restore() {
    mounted.reset();
    std::filesystem::remove(current);
    current = previous;
    previous.clear();
    mounted.reset(new zar_c(current.c_str()));
  }

private:
  std::string directory;
  std::string current, previous; // names of the copies; the zar keeps its name by reference
  std::unique_ptr<zar_c> mounted;
  int copies = 0;
};

// The overlay's lines: demo time, the last frame's time and the frames per second over the
// last second or so.
class stats_c {
public:
  void Frame(uint32_t start, uint32_t end) {
    frame_ms = float(ElapsedSeconds(start, end) * 1000.0);
    frames++;
    const double window = ElapsedSeconds(window_start, end);
    if (window >= 1.0) {
      fps = float(frames / window);
      frames = 0;
      window_start = end;
    }
  }
  std::string Text(float time, bool paused) const {
    char text[96];
    std::snprintf(text, sizeof text, "TIME %.2f S\nFRAME %.1f MS\nFPS %.1f%s", double(time),
                  double(frame_ms), double(fps), paused ? "\nPAUSED" : "");
    return text;
  }

private:
  float frame_ms = 0.0f;
  float fps = 0.0f;
  int frames = 0;
  uint32_t window_start = GetMilliseconds();
};

} // namespace

void RunDevMode(const char *title, float from) {
  window_c window(title, window_width, window_height);
  SetRenderersInWindow(true);
  archive_copies_c archive;
  archive.Take();
  std::unique_ptr<demo_c> demo = StartDemo(&window, title, "k-vale.dem", from);
  text_overlay_c overlay;
  gl_overlay_c *previous_overlay = nullptr;
  bool overlay_on = false, paused = false;
  stats_c stats;
  float last_time = from; // where the demo was when it last ticked

  // Builds the timeline anew at the time; paused, it shows that one frame and holds.
  auto seek = [&](float time) {
    demo.reset();
    last_time = std::max(time, 0.0f);
    demo = StartDemo(&window, title, "k-vale.dem", last_time);
    if (demo && paused) {
      demo->Tick();
      demo->Pause(true);
    }
  };
  auto reload = [&]() {
    const float time = demo ? demo->GetCurrentTime() : last_time;
    demo.reset();
    try {
      archive.Take();
      seek(time);
      archive.Keep();
    } catch (const fatal_error_c &error) {
      ReportError(error);
      demo.reset();
      archive.Restore();
      seek(time);
    }
  };

  for (;;) {
    window_event_e event;
    while (window.PollEvent(event)) {
      switch (event) {
      case WINDOW_EVENT_ESCAPE:
      case WINDOW_EVENT_CLOSE:
        SetGLOverlay(previous_overlay);
        return;
      case WINDOW_EVENT_KEY_SPACE:
        paused = !paused;
        if (demo) {
          demo->Pause(paused);
          demo->RestartTickClock();
        }
        break;
      case WINDOW_EVENT_KEY_LEFT:
      case WINDOW_EVENT_KEY_RIGHT:
        seek((demo ? demo->GetCurrentTime() : last_time) +
             (event == WINDOW_EVENT_KEY_LEFT ? -seek_step : seek_step));
        break;
      case WINDOW_EVENT_KEY_R:
        reload();
        break;
      case WINDOW_EVENT_KEY_F:
        overlay_on = !overlay_on;
        if (overlay_on)
          previous_overlay = SetGLOverlay(&overlay);
        else
          SetGLOverlay(previous_overlay);
        break;
      default:
        break;
      }
    }
    if (!demo || paused) {
      window.WaitEvent();
      continue;
    }
    overlay.SetText(stats.Text(demo->GetCurrentTime(), paused));
    const uint32_t start = GetMilliseconds();
    if (!demo->Tick()) {
      // The end: the author may seek back or reload.
      paused = true;
      continue;
    }
    stats.Frame(start, GetMilliseconds());
    last_time = demo->GetCurrentTime();
  }
}
