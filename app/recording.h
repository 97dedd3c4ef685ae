#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/gl_context.h"
#include "timeline/mp3_player.h"

// A recording of the demo: while it records, the program runs on a clock that steps exactly
// 1/fps seconds per tick (Step), every frame shown is handed to Record, and the music goes into
// a WAV file instead of the sound card, in step with the clock. Nothing of it depends on how
// long a tick takes, so recording a demo twice gives the same frames and sound. A derived
// recording calls Begin once its outputs are ready; destruction puts back the clock, the sound
// card and the frame sink of before. Make a recording outlive the timeline, whose music closes on
// the recording's clock, and call Finish once the timeline is gone.
class recording_c : public gl_frame_sink_c {
public:
  explicit recording_c(int32_t frames_per_second);
  recording_c(const recording_c &) = delete;
  recording_c &operator=(const recording_c &) = delete;
  ~recording_c() override;

  // Moves the clock on by one frame; called once before every tick.
  void Step() {
    clock.Step();
    steps++;
  }
  uint32_t GetStepCount() const { return steps; }
  // The clock itself, for replaying the demo up to where the recording starts: its steps there
  // are not ticks of the recording.
  fixed_step_clock_c &GetClock() { return clock; }
  // Frames shown so far.
  uint32_t GetFrameCount() const { return frames; }
  int32_t GetFramesPerSecond() const { return frames_per_second; }

  // Completes the recording from what the demo showed and played.
  virtual void Finish() {}

  void Frame(int32_t width, int32_t height, const uint8_t *rgb) final;

protected:
  // Installs the clock and the frame sink, and sends the music into the WAV file.
  void Begin(const std::string &sound_file_name);
  // Takes frame number GetFrameCount(), laid out as gl_frame_sink_c::Frame describes.
  virtual void Record(int32_t width, int32_t height, const uint8_t *rgb) = 0;

private:
  int32_t frames_per_second;
  fixed_step_clock_c clock;
  std::string sound_name; // the music capture keeps the name by reference
  // Installed by Begin; they go in the opposite order: the music, the frame sink, the clock.
  std::optional<clock_scope_c> clock_installed;
  std::optional<gl_frame_sink_scope_c> sink_installed;
  std::optional<music_capture_scope_c> music_installed;
  uint32_t steps = 0;
  uint32_t frames = 0;
};
