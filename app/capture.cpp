#include "app/capture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "base/error.h"
#include "files/llfile.h"
#include "image/png_encoder.h"

capture_c::capture_c(const char *capture_directory, int32_t frames_per_second)
    : recording_c(frames_per_second), directory(capture_directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (!std::filesystem::is_directory(directory, error) ||
      access(directory.c_str(), W_OK | X_OK) != 0)
    FatalError("K-Vale", capture_directory, "Unable to create capture directory!");
  Begin(directory + "/sound.wav");
}

void capture_c::Record(int32_t width, int32_t height, const uint8_t *rgb) {
  char number[16];
  std::snprintf(number, sizeof number, "/%06u.png", unsigned(GetFrameCount()));
  frame_name = directory + number;
  if (image.width != width || image.height != height || image.depth != -24)
    image.Create(width, height, -24, 0, frame_name.c_str());
  std::memcpy(image.pixels, rgb, size_t(width) * size_t(height) * 3);
  EncodePng(image, frame_name.c_str(), png);
  ollfile_c file(frame_name.c_str());
  file.Write(png.data(), int32_t(png.size()));
  file.Close();
}
