#include "platform/window.h"

#include <SDL.h>
#include <algorithm>

#include "base/error.h"
#include "platform/video.h"

window_c::window_c(const char *title) {
  if (!StartVideo())
    FatalError("K-Vale", nullptr, "Unable to create window!");
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    window = SDL_CreateWindow(title, 0, 0, desktop.w, desktop.h,
                              SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_OPENGL |
                                  SDL_WINDOW_SHOWN);
  if (!window) {
    StopVideo();
    FatalError("K-Vale", nullptr, "Unable to create window!");
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_RaiseWindow(window);
}

window_c::window_c(const char *title, int width, int height) {
  if (!StartVideo())
    FatalError("K-Vale", nullptr, "Unable to create window!");
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::min(width, desktop.w), std::min(height, desktop.h),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!window) {
    StopVideo();
    FatalError("K-Vale", nullptr, "Unable to create window!");
  }
  SDL_RaiseWindow(window);
}

window_c::~window_c() {
  SDL_DestroyWindow(window);
  SDL_ShowCursor(SDL_ENABLE);
  StopVideo();
}

bool window_c::Rebuild() {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  const Uint32 kept = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_OPENGL |
                      SDL_WINDOW_SHOWN | SDL_WINDOW_HIDDEN;
  Uint32 flags = SDL_GetWindowFlags(window);
  SDL_Window *rebuilt =
      SDL_CreateWindow(SDL_GetWindowTitle(window), x, y, w, h, (flags & kept) | SDL_WINDOW_OPENGL);
  if (!rebuilt)
    return false;
  SDL_DisplayMode mode;
  bool fullscreen = (flags & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN &&
                    SDL_GetWindowDisplayMode(window, &mode) == 0;
  SDL_DestroyWindow(window);
  window = rebuilt;
  if (fullscreen && (SDL_SetWindowDisplayMode(window, &mode) != 0 ||
                     SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0))
    return false;
  if (flags & SDL_WINDOW_SHOWN)
    SDL_RaiseWindow(window);
  return true;
}

bool window_c::PollEvent(window_event_e &event) {
  SDL_Event e;
  if (!SDL_PollEvent(&e))
    return false;
  event = WINDOW_EVENT_OTHER;
  switch (e.type) {
  case SDL_QUIT:
    event = WINDOW_EVENT_CLOSE;
    break;
  case SDL_KEYDOWN:
    switch (e.key.keysym.sym) {
    case SDLK_ESCAPE:
      event = WINDOW_EVENT_ESCAPE;
      break;
    case SDLK_SPACE:
      event = WINDOW_EVENT_KEY_SPACE;
      break;
    case SDLK_LEFT:
      event = (e.key.keysym.mod & KMOD_SHIFT) ? WINDOW_EVENT_KEY_SHIFT_LEFT : WINDOW_EVENT_KEY_LEFT;
      break;
    case SDLK_RIGHT:
      event =
          (e.key.keysym.mod & KMOD_SHIFT) ? WINDOW_EVENT_KEY_SHIFT_RIGHT : WINDOW_EVENT_KEY_RIGHT;
      break;
    case SDLK_HOME:
      event = WINDOW_EVENT_KEY_HOME;
      break;
    case SDLK_PERIOD:
      event = WINDOW_EVENT_KEY_PERIOD;
      break;
    case SDLK_COMMA:
      event = WINDOW_EVENT_KEY_COMMA;
      break;
    case SDLK_LEFTBRACKET:
      event = WINDOW_EVENT_KEY_LEFT_BRACKET;
      break;
    case SDLK_RIGHTBRACKET:
      event = WINDOW_EVENT_KEY_RIGHT_BRACKET;
      break;
    case SDLK_l:
      event = WINDOW_EVENT_KEY_L;
      break;
    case SDLK_r:
      event = WINDOW_EVENT_KEY_R;
      break;
    case SDLK_f:
      event = WINDOW_EVENT_KEY_F;
      break;
    }
    break;
  case SDL_WINDOWEVENT:
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
      event = WINDOW_EVENT_ACTIVATE;
    else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
      event = WINDOW_EVENT_DEACTIVATE;
    else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
      event = WINDOW_EVENT_CLOSE;
    break;
  }
  return true;
}

// SDL's X11 back end holds a focus change back for a moment after it arrives (window managers
// bounce the focus while they map a window or change the display mode) and hands it out only at
// a later event pump. An endless wait for the X connection would sleep through it, so the wait
// wakes at a steady beat to pump again, until an event is there.
void window_c::WaitEvent() {
  const int beat_ms = 50;
  while (SDL_WaitEventTimeout(nullptr, beat_ms) == 0) {
  }
}

void window_c::WaitEvent(uint32_t milliseconds) {
  SDL_WaitEventTimeout(nullptr, int(milliseconds));
}

bool window_c::HasFocus() const {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

int window_c::GetWidth() const {
  int w = 0;
  SDL_GetWindowSize(window, &w, nullptr);
  return w;
}

int window_c::GetHeight() const {
  int h = 0;
  SDL_GetWindowSize(window, nullptr, &h);
  return h;
}

void RaiseThreadPriority() { SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL); }
