#pragma once

#include <cstdint>
#include <vector>

// One mode the primary display offers: size in pixels and bits per pixel.
struct listed_display_mode_c {
  int32_t width;
  int32_t height;
  int32_t bits;
};

// Every mode of the primary display in the order the system reports them (modes that differ
// only in what is not recorded here, the refresh rate for one, appear once each). Empty when
// the video system cannot be started.
std::vector<listed_display_mode_c> ListDisplayModes();
