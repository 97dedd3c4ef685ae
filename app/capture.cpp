#include "app/capture.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "base/error.h"

capture_c::capture_c(const char *capture_directory, int32_t frames_per_second, int32_t threads)
    : recording_c(frames_per_second), directory(capture_directory), frames(threads) {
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
  frames.Add(directory + number, width, height, rgb);
}

capture_c::~capture_c() {
  try {
    frames.Finish();
  } catch (...) {
  }
}

void capture_c::Finish() { frames.Finish(); }
