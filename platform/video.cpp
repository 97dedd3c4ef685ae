#include "platform/video.h"

#include <SDL.h>
#include <cstring>

namespace {

bool ShowsWindows(const char *driver) {
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

} // namespace

bool StartVideo() {
  // A busy X server now and then refuses a connection; tries over two seconds ride that out
  // (half a second proved too short on a loaded machine).
  for (int attempt = 0; attempt < 20; attempt++) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      if (ShowsWindows(SDL_GetCurrentVideoDriver()))
        return true;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Delay(100);
  }
  return false;
}

void StopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
