#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/frame_files.h"
#include "app/recording.h"

// A recording of the demo into a directory: every frame shown is written as DIR/000000.png,
// DIR/000001.png, … (encoded on worker threads while the demo goes on, see frame_files_c) and the
// music goes into DIR/sound.wav. Capturing a demo twice gives the same files, whatever the
// number of threads. Construction creates the directory (and any missing parents); one that cannot
// be made or written to is the fatal error "Unable to create capture directory!" with module
// "K-Vale" and the directory as item.
class capture_c : public recording_c {
public:
  // threads: the encoders (0 for one per core).
  capture_c(const char *directory, int32_t frames_per_second, int32_t threads = 0);

  // Writes the frames still being encoded, also when the demo ended in an error; a failure to
  // write them then goes unreported, behind the demo's own.
  ~capture_c() override;

  // Writes the frames still being encoded.
  void Finish() override;

protected:
  void Record(int32_t width, int32_t height, const uint8_t *rgb) override;

private:
  std::string directory;
  frame_files_c frames;
};
