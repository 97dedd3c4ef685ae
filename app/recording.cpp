#include "app/recording.h"

#include "timeline/mp3_player.h"

recording_c::recording_c(int32_t fps) : frames_per_second(fps), clock(fps) {}

recording_c::~recording_c() {
  if (!begun)
    return;
  SetMusicCapture(nullptr);
  SetGLFrameSink(previous_sink);
  SetClock(previous_clock);
}

void recording_c::Begin(const std::string &sound_file_name) {
  sound_name = sound_file_name;
  previous_clock = SetClock(&clock);
  previous_sink = SetGLFrameSink(this);
  SetMusicCapture(sound_name.c_str(), GetMilliseconds());
  begun = true;
}

void recording_c::Frame(int32_t width, int32_t height, const uint8_t *rgb) {
  Record(width, height, rgb);
  frames++;
}
