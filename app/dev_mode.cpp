#include "app/dev_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/error.h"
#include "files/zar.h"
#include "platform/clock.h"
#include "platform/gl_context.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "timeline/gl_renderer_object.h"
#include "timeline/gl_renderer_type.h"
#include "tools/content_folder.h"

namespace {

const char *archive_name = "k-vale.zar";
const char *script_name = "k-vale.dem";
const int window_width = 1024, window_height = 576;
const float seek_step = 5.0f;
const float fine_seek_step = 1.0f;

} // namespace

dev_session_c::dev_session_c(window_c *session_window, const char *session_title, float from,
                             const char *content_folder)
    : window(session_window), title(session_title), context(*session_window),
      folder(content_folder ? new content_folder_c(content_folder) : nullptr),
      directory("k-vale-dev"),
      watch(content_folder ? content_folder : ".", content_folder ? nullptr : archive_name),
      last_time(std::max(from, 0.0f)), count_start(GetMilliseconds()) {
  try {
    TakeArchive();
    Start();
  } catch (const fatal_error_c &error) {
    Fail(error);
  }
}

dev_session_c::~dev_session_c() {
  overlay_installed.reset();
  demo.reset();
  archive.reset();
}

// Removes a copy of the archive, if there is one by the name, and forgets the name.
void dev_session_c::RemoveCopy(std::string &name) {
  std::error_code ignored;
  if (!name.empty())
    std::filesystem::remove(name, ignored);
  name.clear();
}

// Mounts a new copy of k-vale.zar, or the content folder as it is now. The copy mounted before
// becomes the previous one, which KeepArchive drops or RestoreArchive mounts again; one that
// could not be mounted is dropped at once.
void dev_session_c::TakeArchive() {
  if (folder) {
    archive.reset();
    folder->Take();
    archive = folder->Mount();
    return;
  }
  if (!archive)
    RemoveCopy(current);
  archive.reset();
  previous = current;
  current = directory.GetPath() + "/" + std::to_string(++copies) + ".zar";
  std::error_code error;
  if (!std::filesystem::copy_file(archive_name, current, error))
    FatalError("FSHELL", archive_name, "File does not exist!");
  archive.reset(new zar_c(current.c_str()));
}

void dev_session_c::KeepArchive() {
  if (folder)
    folder->Keep();
  else
    RemoveCopy(previous);
}

void dev_session_c::RestoreArchive() {
  archive.reset();
  if (folder) {
    folder->Restore();
    archive = folder->Mount();
    return;
  }
  RemoveCopy(current);
  current = previous;
  previous.clear();
  if (!current.empty())
    archive.reset(new zar_c(current.c_str()));
}

// Builds the timeline at last_time; paused, it shows that one frame and holds. Without a copy
// of the archive mounted nothing starts: the files would come from the working directory.
void dev_session_c::Start() {
  if (!archive)
    return;
  demo = StartDemo({window, title, true}, script_name, last_time);
  failed = false;
  if (demo && paused) {
    UpdateOverlay();
    demo->Tick();
    demo->Pause(true);
  }
}

// The session holds where the error left it: a timeline that failed in a tick stays, silent,
// its last frame on the window, so that the time it reached is where a reload goes back to.
void dev_session_c::Fail(const fatal_error_c &error) {
  Report(error);
  failed = true;
  if (demo)
    demo->Pause(true);
}

void dev_session_c::Report(const fatal_error_c &raised) {
  // What is wrong with a private copy of the archive is wrong with k-vale.zar to the author.
  const bool copy = raised.Item() && ((!current.empty() && current == raised.Item()) ||
                                      (!previous.empty() && previous == raised.Item()));
  const fatal_error_c error = copy ? fatal_error_c(raised, archive_name) : raised;
  ReportError(error);
  shown_error = FormatReport(error);
  shown_error.pop_back(); // the last line feed
  UpdateOverlay();
  // The frame on the window gets the message at once, whether anything draws after it or not.
  ShowFrameAgain(*window);
}

float dev_session_c::GetTime() const { return demo ? demo->GetCurrentTime() : last_time; }

bool dev_session_c::Tick() {
  if (!demo || paused || failed)
    return false;
  UpdateOverlay();
  const uint32_t start = GetMilliseconds();
  try {
    if (!demo->Tick()) {
      // The end: the author may seek back or reload.
      SetPaused(true);
      return true;
    }
  } catch (const fatal_error_c &error) {
    Fail(error);
    return true;
  }
  const uint32_t end = GetMilliseconds();
  last_time = demo->GetCurrentTime();
  // The next frame would show the loop's end or later: it shows the start instead.
  if (looping && loop_start >= 0.0f && loop_end > loop_start && last_time >= loop_end) {
    Seek(loop_start);
    return true;
  }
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
  if (!demo || failed)
    return;
  demo->Pause(paused);
  // The time spent paused is not demo time.
  demo->RestartTickClock();
}

void dev_session_c::Seek(float seconds) {
  demo.reset();
  last_time = std::max(seconds, 0.0f);
  try {
    Start();
  } catch (const fatal_error_c &error) {
    Fail(error);
  }
}

void dev_session_c::StepFrames(int32_t frames) {
  if (!paused)
    return;
  const double step = std::round(double(GetTime()) * step_rate) + frames;
  Seek(float(std::max(step, 0.0) / step_rate));
}

void dev_session_c::Reload() {
  const bool had_failed = failed;
  last_time = GetTime();
  demo.reset();
  try {
    TakeArchive();
    // The message goes with the reload that mends it; one that fails shows its own.
    shown_error.clear();
    UpdateOverlay();
    Start();
    KeepArchive();
    return;
  } catch (const fatal_error_c &error) {
    Report(error);
  }
  // Back to the copy that played before, from the same time; where it failed already it would
  // only fail again, so the session holds instead.
  demo.reset();
  try {
    RestoreArchive();
    if (had_failed)
      failed = true;
    else
      Start();
  } catch (const fatal_error_c &error) {
    Fail(error);
  }
}

void dev_session_c::Poll() {
  const uint32_t now = GetMilliseconds();
  if (watch.Changed()) {
    change_pending = true;
    last_change = now;
  }
  if (!change_pending || ElapsedSeconds(last_change, now) * 1000.0 < reload_delay_ms)
    return;
  change_pending = false;
  Reload();
}

void dev_session_c::ShowOverlay(bool on) {
  overlay_on = on;
  UpdateOverlay();
}

// A line for each scene on screen: its name and its own time, in the frames of its clock when it
// has one (a LightWave or 3D Studio scene, or a command file including one), else in seconds.
std::string dev_session_c::SceneTimes() const {
  std::string text;
  if (!demo)
    return text;
  for (demo_object_c *object = demo->GetObjects().Head(); object; object = object->Next()) {
    const auto *renderer = dynamic_cast<const gl_renderer_object_c *>(object);
    if (!renderer)
      continue;
    for (demo_object_c *item = renderer->GetSceneObjects().Head(); item; item = item->Next()) {
      const auto *shown = static_cast<const gl_renderer_object_c::scene_object_c *>(item);
      if (!shown->GetEvents().Head())
        continue;
      const scene_c *scene = shown->GetScene();
      char line[160];
      if (const frame_clock_c *clock = scene->clocks.Head())
        std::snprintf(line, sizeof line, "\n%.40s FRAME %.1f", shown->GetName(),
                      double(clock->current_frame));
      else
        std::snprintf(line, sizeof line, "\n%.40s %.2f S", shown->GetName(), scene->playing_time);
      text += line;
    }
  }
  return text;
}

// The overlay is on while the author asks for it or an error is shown.
void dev_session_c::UpdateOverlay() {
  std::string text;
  if (overlay_on) {
    char line[160];
    std::snprintf(line, sizeof line, "TIME %.2f S\nFRAME %.1f MS\nFPS %.1f%s", double(GetTime()),
                  double(frame_ms), double(fps), paused ? "\nPAUSED" : "");
    text = line;
    if (loop_start >= 0.0f || loop_end >= 0.0f) {
      std::snprintf(line, sizeof line, "\nLOOP %.2f - %.2f S%s", double(std::max(loop_start, 0.0f)),
                    double(std::max(loop_end, 0.0f)), looping ? "" : " OFF");
      text += line;
    }
    text += SceneTimes();
  }
  if (!shown_error.empty())
    text += (text.empty() ? "" : "\n\n") + shown_error;
  overlay.SetText(text);
  if (text.empty())
    overlay_installed.reset();
  else if (!overlay_installed)
    overlay_installed.emplace(&overlay);
}

void RunDevMode(const char *title, const dev_options_c &options) {
  window_c window(title, window_width, window_height);
  const bool loop = options.loop_start >= 0.0f && options.loop_end > options.loop_start;
  dev_session_c session(&window, title, options.from, options.folder);
  if (loop) {
    session.SetLoopStart(options.loop_start);
    session.SetLoopEnd(options.loop_end);
    session.SetLooping(true);
  }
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
      case WINDOW_EVENT_KEY_SHIFT_LEFT:
        session.Seek(session.GetTime() - fine_seek_step);
        break;
      case WINDOW_EVENT_KEY_SHIFT_RIGHT:
        session.Seek(session.GetTime() + fine_seek_step);
        break;
      case WINDOW_EVENT_KEY_HOME:
        session.Seek(0.0f);
        break;
      case WINDOW_EVENT_KEY_PERIOD:
        session.StepFrames(1);
        break;
      case WINDOW_EVENT_KEY_COMMA:
        session.StepFrames(-1);
        break;
      case WINDOW_EVENT_KEY_LEFT_BRACKET:
        session.SetLoopStart(session.GetTime());
        break;
      case WINDOW_EVENT_KEY_RIGHT_BRACKET:
        session.SetLoopEnd(session.GetTime());
        break;
      case WINDOW_EVENT_KEY_L:
        session.SetLooping(!session.IsLooping());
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
    session.Poll();
    // Waits end in time for the watch to be polled again.
    const uint32_t swaps = GetGLSwapCount();
    if (!session.Tick())
      window.WaitEvent(dev_session_c::reload_delay_ms / 2);
    else if (GetGLSwapCount() == swaps)
      window.WaitEvent(4);
  }
}
