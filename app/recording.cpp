/*
 * Starts a recording by installing its clock, frame sink and music capture, and counts each frame
 * after handing it to Record.
 */
#include "app/recording.h"

recording_c::recording_c(int32_t fps) : frames_per_second(fps), clock(fps) {}

recording_c::~recording_c() = default;

void recording_c::Begin(const std::string &sound_file_name) {
  sound_name = sound_file_name;
  clock_installed.emplace(&clock);
  sink_installed.emplace(this);
  music_installed.emplace(music_capture_c{sound_name.c_str(), GetMilliseconds()});
}

void recording_c::Frame(int32_t width, int32_t height, const uint8_t *rgb) {
  Record(width, height, rgb);
  // Counted only after Record, so Record sees this frame's own number through GetFrameCount().
  frames++;
}
