#include "platform/display_modes_list.h"

#include <SDL.h>

#include "platform/video.h"

std::vector<listed_display_mode_c> ListDisplayModes() {
  std::vector<listed_display_mode_c> modes;
  if (!StartVideo())
    return modes;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; i++) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0)
      break;
    modes.push_back({mode.w, mode.h, static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format))});
  }
  StopVideo();
  return modes;
}
