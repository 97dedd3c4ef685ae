#include "platform/display_modes.h"

#include <SDL.h>

#include "platform/window.h"

namespace {

bool BitsMatch(Uint32 format, int32_t bits) {
  int mode_bits = SDL_BITSPERPIXEL(format);
  if (mode_bits == bits)
    return true;
  return (mode_bits == 24 || mode_bits == 32) && (bits == 24 || bits == 32);
}

} // namespace

bool SetFullscreenMode(window_c &window, int32_t width, int32_t height, int32_t bits) {
  SDL_Window *sdl_window = window.GetSDLWindow();
  int display = SDL_GetWindowDisplayIndex(sdl_window);
  if (display < 0)
    return false;
  int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; i++) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w != width || mode.h != height ||
        !BitsMatch(mode.format, bits))
      continue;
    if (SDL_SetWindowDisplayMode(sdl_window, &mode) == 0 &&
        SDL_SetWindowFullscreen(sdl_window, SDL_WINDOW_FULLSCREEN) == 0)
      return true;
    RestoreDesktopMode(window);
    return false;
  }
  return false;
}

void RestoreDesktopMode(window_c &window) {
  SDL_Window *sdl_window = window.GetSDLWindow();
  SDL_SetWindowFullscreen(sdl_window, 0);
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    SDL_SetWindowSize(sdl_window, desktop.w, desktop.h);
    SDL_SetWindowPosition(sdl_window, 0, 0);
  }
}
