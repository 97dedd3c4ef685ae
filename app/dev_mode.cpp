#include "app/dev_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/gl_renderer_type.h"
#include "base/error.h"
#include "files/zar.h"
#include "platform/clock.h"
#include "platform/gl_context.h"
#include "platform/window.h"

namespace {

const char *archive_name = "k-vale.zar";
const char *script_name = "k-vale.dem";
const int window_width = 1024, window_height = 576;
const float seek_step = 5.0f;

} // namespace

dev_session_c::dev_session_c(window_c *session_window, const char *session_title, float from)
    : window(session_window), title(session_title), last_time(std::max(from, 0.0f)),
      count_start(GetMilliseconds()) {
  char pattern[] = "/tmp/k-vale-dev-XXXXXX";
  if (!mkdtemp(pattern))
    FatalError("K-Vale", "/tmp", "Unable to create directory!");
  directory = pattern;
  SetRenderersInWindow(true);
  TakeArchive();
  KeepArchive();
  demo = StartDemo(window, title, script_name, last_time);
}

dev_session_c::~dev_session_c() {
  ShowOverlay(false);
  demo.reset();
  archive.reset();
  SetRenderersInWindow(false);
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

void dev_session_c::TakeArchive() {
  archive.reset();
  previous = current;
  current = directory + "/" + std::to_string(++copies) + ".zar";
  std::error_code error;
  if (!std::filesystem::copy_file(archive_name, current, error))
    FatalError("ZAR", archive_name, "File does not exist!");
  archive.reset(new zar_c(current.c_str()));
}

void dev_session_c::KeepArchive() {
  std::error_code ignored;
  if (!previous.empty())
    std::filesystem::remove(previous, ignored);
  previous.clear();
}

void dev_session_c::RestoreArchive() {
  archive.reset();
  std::error_code ignored;
  std::filesystem::remove(current, ignored);
  current = previous;
  previous.clear();
  archive.reset(new zar_c(current.c_str()));
}

float dev_session_c::GetTime() const { return demo ? demo->GetCurrentTime() : last_time; }

bool dev_session_c::Tick() {
  if (!demo || paused)
    return false;
  UpdateOverlay();
  const uint32_t start = GetMilliseconds();
  if (!demo->Tick()) {
    // The end: the author may seek back or reload.
    SetPaused(true);
    return true;
  }
  const uint32_t end = GetMilliseconds();
  last_time = demo->GetCurrentTime();
  frame_ms = float(ElapsedSeconds(start, end) * 1000.0);
  frames_counted++;
  const double counted = ElapsedSeconds(count_start, end);
  if (counted >= 1.0) {
    fps = float(frames_counted / counted);
    frames_counted = 0;
    count_start = end;
  }
  return true;
}

void dev_session_c::SetPaused(bool now_paused) {
  paused = now_paused;
  if (!demo)
    return;
  demo->Pause(paused);
  // The time spent paused is not demo time.
  demo->RestartTickClock();
}

void dev_session_c::Seek(float seconds) {
  demo.reset();
  last_time = std::max(seconds, 0.0f);
  demo = StartDemo(window, title, script_name, last_time);
  if (demo && paused) {
    UpdateOverlay();
    demo->Tick();
    demo->Pause(true);
  }
}

void dev_session_c::Reload() {
  const float time = GetTime();
  demo.reset();
  try {
    TakeArchive();
    Seek(time);
    KeepArchive();
  } catch (const fatal_error_c &error) {
    ReportError(error);
    demo.reset();
    RestoreArchive();
    Seek(time);
  }
}

void dev_session_c::ShowOverlay(bool on) {
  if (on == overlay_on)
    return;
  overlay_on = on;
  if (on)
    previous_overlay = SetGLOverlay(&overlay);
  else
    SetGLOverlay(previous_overlay);
}

void dev_session_c::UpdateOverlay() {
  char text[96];
  std::snprintf(text, sizeof text, "TIME %.2f S\nFRAME %.1f MS\nFPS %.1f%s", double(GetTime()),
                double(frame_ms), double(fps), paused ? "\nPAUSED" : "");
  overlay.SetText(text);
}

void RunDevMode(const char *title, float from) {
  window_c window(title, window_width, window_height);
  dev_session_c session(&window, title, from);
  for (;;) {
    window_event_e event;
    while (window.PollEvent(event)) {
      switch (event) {
      case WINDOW_EVENT_ESCAPE:
      case WINDOW_EVENT_CLOSE:
        return;
      case WINDOW_EVENT_KEY_SPACE:
        session.SetPaused(!session.IsPaused());
        break;
      case WINDOW_EVENT_KEY_LEFT:
        session.Seek(session.GetTime() - seek_step);
        break;
      case WINDOW_EVENT_KEY_RIGHT:
        session.Seek(session.GetTime() + seek_step);
        break;
      case WINDOW_EVENT_KEY_R:
        session.Reload();
        break;
      case WINDOW_EVENT_KEY_F:
        session.ShowOverlay(!session.IsOverlayShown());
        break;
      default:
        break;
      }
    }
    // As in the player: a tick that showed no frame waits briefly for an event, so that the
    // loop does not spin.
    const uint32_t swaps = GetGLSwapCount();
    if (!session.Tick())
      window.WaitEvent();
    else if (GetGLSwapCount() == swaps)
      window.WaitEvent(4);
  }
}
