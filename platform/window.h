#pragma once

#include <cstdint>

struct SDL_Window;

// What the main loop needs to know of the window system's events.
enum window_event_e {
  WINDOW_EVENT_OTHER,
  WINDOW_EVENT_ACTIVATE,   // the window gained the input focus
  WINDOW_EVENT_DEACTIVATE, // the window lost the input focus
  WINDOW_EVENT_ESCAPE,     // the Escape key went down
  WINDOW_EVENT_CLOSE,      // the window manager or the system asked the program to quit
  WINDOW_EVENT_KEY_SPACE,  // keys the author's window answers to
  WINDOW_EVENT_KEY_LEFT,
  WINDOW_EVENT_KEY_RIGHT,
  WINDOW_EVENT_KEY_R,
  WINDOW_EVENT_KEY_F,
  WINDOW_EVENT_KEY_SHIFT_LEFT, // an arrow key with Shift held
  WINDOW_EVENT_KEY_SHIFT_RIGHT,
  WINDOW_EVENT_KEY_HOME,
  WINDOW_EVENT_KEY_PERIOD,
  WINDOW_EVENT_KEY_COMMA,
  WINDOW_EVENT_KEY_LEFT_BRACKET,
  WINDOW_EVENT_KEY_RIGHT_BRACKET,
  WINDOW_EVENT_KEY_L,
};

// The one window of the program: borderless, always on top, at (0, 0) with the size of the
// desktop, cursor hidden. Creation failure is the fatal error "Unable to create window!".
class window_c {
public:
  explicit window_c(const char *title);
  // An ordinary window of the given size (at most the desktop's) in the middle of the desktop,
  // with a frame and the cursor: the author's window, which never changes the display mode.
  window_c(const char *title, int width, int height);
  window_c(const window_c &) = delete;
  window_c &operator=(const window_c &) = delete;
  ~window_c();

  // Takes the next waiting event; false when none waits.
  bool PollEvent(window_event_e &event);
  // Blocks until an event arrives, focus changes that SDL holds back included.
  void WaitEvent();
  // Blocks until an event arrives or the milliseconds have passed, whichever comes first.
  void WaitEvent(uint32_t milliseconds);
  // Whether the window has the input focus now.
  bool HasFocus() const;

  // Makes a new SDL window with the same title, place, size, flags and full-screen mode, so that
  // it takes up the OpenGL attributes set since, and drops the old one. False when no window can
  // be made with those attributes; the old one is kept then.
  bool Rebuild();

  int GetWidth() const;
  int GetHeight() const;
  SDL_Window *GetSDLWindow() const { return window; }

private:
  SDL_Window *window = nullptr;
};

// Raises the calling thread to the highest priority the system grants; a refusal is ignored.
void RaiseThreadPriority();
