#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"
#include "platform/clock.h"
#include "platform/gl_context.h"

// A capture of the demo into a directory: while it exists the program runs on a clock that
// steps exactly 1/fps seconds per tick (Step), every frame shown is written as DIR/000000.png,
// DIR/000001.png, … and the music goes into DIR/sound.wav instead of the sound card, in step with
// the clock. Nothing of it depends on how long a tick takes, so capturing a demo twice gives
// the same files. Construction creates the directory (and any missing parents); one that cannot
// be made or written to is the fatal error "Unable to create capture directory!" with module
// "K-Vale" and the directory as item. Destruction puts back the clock, the sound card and the
// frame sink of before; make it outlive the timeline, whose music closes on the capture's clock.
class capture_c : public gl_frame_sink_c {
public:
  capture_c(const char *directory, int32_t frames_per_second);
  capture_c(const capture_c &) = delete;
  capture_c &operator=(const capture_c &) = delete;
  ~capture_c() override;

  // Moves the clock on by one frame; called once before every tick.
  void Step() { clock.Step(); }
  fixed_step_clock_c &GetClock() { return clock; }
  int32_t GetRate() const { return rate; }
  uint32_t GetFrameCount() const { return frames; }

  void Frame(int32_t width, int32_t height, const uint8_t *rgb) override;

private:
  std::string directory;
  std::string sound_name;
  std::string frame_name;
  int32_t rate;
  fixed_step_clock_c clock;
  clock_c *previous_clock;
  gl_frame_sink_c *previous_sink;
  image_c image;            // the frame being written, kept for the next one
  std::vector<uint8_t> png; // its file, likewise
  uint32_t frames = 0;
};
