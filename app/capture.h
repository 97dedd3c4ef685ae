#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/recording.h"
#include "image/image.h"

// A recording of the demo into a directory: every frame shown is written as DIR/000000.png,
// DIR/000001.png, … and the music goes into DIR/sound.wav. Capturing a demo twice gives the same
// files. Construction creates the directory (and any missing parents); one that cannot be made or
// written to is the fatal error "Unable to create capture directory!" with module "K-Vale" and
// the directory as item.
class capture_c : public recording_c {
public:
  capture_c(const char *directory, int32_t frames_per_second);

protected:
  void Record(int32_t width, int32_t height, const uint8_t *rgb) override;

private:
  std::string directory;
  std::string frame_name;
  image_c image;            // the frame being written, kept for the next one
  std::vector<uint8_t> png; // its file, likewise
};
