#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/temporary_directory.h"
#include "platform/file_watch.h"
#include "platform/gl_context.h"
#include "platform/text_overlay.h"
#include "platform/wave_output.h"
#include "timeline/demo.h"

class content_folder_c;
class illaccess_c;
class window_c;

// The author's player: the demo in a window of its own (never full screen, no display-mode
// change), started at a time, with keys. Space pauses and resumes picture and music together;
// Left and Right seek 5 seconds back and forth, Shift+Left and Shift+Right 1 second, Home goes
// to the start; while paused, "." and "," step one frame of 1/60 second forth and back. "[" and
// "]" set the start and the end of a loop at the current time and L turns looping on and off.
// R reads the archive and the script again and seeks back to the time it had; F shows or hides
// the overlay (the demo time, frame time and frames per second, the loop, and each scene on
// screen with its own time) in the top left corner. Escape or closing the window ends it. With a
// folder, the content comes from the folder instead of k-vale.zar (see content_folder_c).
struct dev_options_c {
  float from = 0.0f;            // seconds
  const char *folder = nullptr; // the content folder to play, or null for k-vale.zar
  float loop_start = -1.0f;     // a loop to play from the start, when the end is after it
  float loop_end = -1.0f;
};
void RunDevMode(const char *title, const dev_options_c &options);

// What the keys do, on the window it is given. A seek builds the timeline anew and replays it to
// the time (StartDemo), so it lands where playing from the start would, whichever way it goes.
// The archive is read from a private copy of k-vale.zar in the working directory, made at start
// and at every reload in a temporary directory of the session's own, so the author may rewrite
// the file while the demo plays. Given a content folder, the session plays it as an archive of
// it would play, each reload reading and preparing again only the files that changed.
//
// The window and its OpenGL context stay the same across seeks and reloads (a new timeline takes
// the context the last one left, as long as it asks for the same pixel format), and so does the
// sound device (closing one waits for its buffer to drain). The files are watched: a short
// while (reload_delay_ms) after the last change to the content folder, or to k-vale.zar, the
// session reloads by itself (Poll). A fatal error also shows over the frames, in the overlay,
// until the next reload that succeeds.
//
// No fatal error of the demo ends the session: whether met at the first load, in a tick, a seek
// or a reload, it is reported through the error channel and the session holds (nothing ticks,
// the music is held, the window keeps the last frame drawn) until a seek or a reload gets the
// demo going again; resuming does not take a failed demo on from where it failed. A reload that
// fails goes back to the copy of the archive that played before, which plays on from the same
// time unless the session had failed already. Only a temporary directory that cannot be made
// ends construction.
class dev_session_c {
public:
  // folder: the content folder to play, or null for k-vale.zar.
  dev_session_c(window_c *window, const char *title, float from, const char *folder = nullptr);
  dev_session_c(const dev_session_c &) = delete;
  dev_session_c &operator=(const dev_session_c &) = delete;
  ~dev_session_c();

  // One tick unless paused, failed or over; false when nothing was ticked.
  bool Tick();
  void SetPaused(bool paused);
  bool IsPaused() const { return paused; }
  // Whether a fatal error holds the session.
  bool HasFailed() const { return failed; }
  // Builds the timeline anew at the time (0 at least); paused, it shows that one frame and
  // holds.
  void Seek(float seconds);
  // While paused: seeks the frames of 1/step_rate second forth (or back, when negative) from
  // the step nearest the current time. Nothing while playing.
  void StepFrames(int32_t frames);
  static const int32_t step_rate = 60;
  // The loop: while it is on and its end is after its start, a tick that brings the time to the
  // end or past it seeks to the start (the music with it), so the frame after the last one
  // before the end is the start's.
  void SetLoopStart(float seconds) { loop_start = std::max(seconds, 0.0f); }
  void SetLoopEnd(float seconds) { loop_end = seconds; }
  void SetLooping(bool on) { looping = on; }
  bool IsLooping() const { return looping; }
  void Reload();
  // Reloads once the watched files have changed and then stayed as they are for
  // reload_delay_ms on the program's clock; the window's loop calls it between ticks.
  void Poll();
  static const uint32_t reload_delay_ms = 100;
  // The fatal error shown over the frames, "" when none is.
  const std::string &GetShownError() const { return shown_error; }
  // The overlay on the frames, or not.
  void ShowOverlay(bool on);
  bool IsOverlayShown() const { return overlay_on; }
  // What the overlay says now.
  const std::string &GetOverlayText() const { return overlay.GetText(); }

  // The demo time, also when the demo has ended or failed.
  float GetTime() const;
  demo_c *GetDemo() const { return demo.get(); }

private:
  void Start();
  void Fail(const fatal_error_c &error);
  // Reports the error and shows it over the frames; an error about a private copy of the archive
  // is reported about k-vale.zar.
  void Report(const fatal_error_c &error);
  static void RemoveCopy(std::string &name);
  void TakeArchive();
  void KeepArchive();
  void RestoreArchive();
  void UpdateOverlay();
  std::string SceneTimes() const;

  window_c *window;
  const char *title;
  gl_context_keeper_c context;              // outlives every timeline of the session
  sound_device_keeper_c sound_device;       // so does this
  std::unique_ptr<content_folder_c> folder; // null when playing k-vale.zar
  temporary_directory_c directory;          // the copies of the archive
  std::string current, previous;            // their names; the zar keeps its name by reference
  std::unique_ptr<illaccess_c> archive;     // the current file access; null while none mounted
  file_watch_c watch;
  bool change_pending = false;
  uint32_t last_change = 0; // when the watch last told of a change
  std::string shown_error;
  int copies = 0;
  std::unique_ptr<demo_c> demo;
  float last_time;
  bool paused = false;
  bool failed = false;
  text_overlay_c overlay;
  bool overlay_on = false;
  std::optional<gl_overlay_scope_c> overlay_installed;
  float loop_start = -1.0f, loop_end = -1.0f; // -1: not set
  bool looping = false;
  float frame_ms = 0.0f, fps = 0.0f;
  int frames_counted = 0;
  uint32_t count_start = 0;
};
