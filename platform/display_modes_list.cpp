#include "platform/display_modes_list.h"

#include <SDL.h>

std::vector<listed_display_mode_c> ListDisplayModes() {
  std::vector<listed_display_mode_c> modes;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return modes;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; i++) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0)
      break;
    modes.push_back({mode.w, mode.h, static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format))});
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return modes;
}
