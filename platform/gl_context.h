#pragma once

#include <cstdint>

#include "base/scoped_setting.h"

class window_c;

// OpenGL pixel formats, contexts and buffer swaps on the program's window.

using gl_context_t = void *;

// Asks for a double-buffered RGBA pixel format with the colour bits (16: 5-6-5; 24 or 32: 8 bits
// per channel; 0: whatever the display offers) and at least the depth bits. The window system
// fixes a window's pixel format when the window is made, so the window is rebuilt with the new
// format; the window_c object stays the same. False when no format fits (the window is kept).
bool SetGLPixelFormat(window_c &window, int32_t color_bits, int32_t depth_bits);

// Creates an OpenGL context on the window and makes it current; null on failure (a context that
// cannot be made current is deleted again). Where the driver offers it, buffer swaps then wait
// for the display's vertical retrace, so that frames are paced by the display and the main loop
// does not spin; while a frame sink is installed they do not wait (captures run as fast as they
// can).
gl_context_t CreateGLContext(window_c &window);

// Makes no context current, then deletes the context.
void DeleteGLContext(gl_context_t context);

// The colour and depth bits of the current context's pixel format, as actually obtained.
void GetGLFormatBits(int32_t &color_bits, int32_t &depth_bits);

// Shows the back buffer. With a frame sink installed, the back buffer is read back and handed to
// the sink first.
void SwapGLBuffers(window_c &window);

// Keeps the window's pixel format and OpenGL context from one renderer to the next while it lives
// (the author's window, whose demo is built anew at every seek and reload): a pixel format asked
// for again with the same bits leaves the window as it is, where a window manager put it, and a
// context asked for on the window is the kept one, made current, with OpenGL's state as a new
// context has it (as the renderer that made it got it, put back when that renderer deleted it).
// A different pixel format rebuilds the window and makes a new context. The kept context is
// deleted with the keeper, which must outlive the renderers.
class gl_context_keeper_c {
public:
  explicit gl_context_keeper_c(window_c &window);
  gl_context_keeper_c(const gl_context_keeper_c &) = delete;
  gl_context_keeper_c &operator=(const gl_context_keeper_c &) = delete;
  ~gl_context_keeper_c();

private:
  friend bool SetGLPixelFormat(window_c &, int32_t, int32_t);
  friend gl_context_t CreateGLContext(window_c &);
  friend void DeleteGLContext(gl_context_t);
  window_c &window;
  const gl_context_keeper_c *outer;
  bool format_set = false;
  int32_t color_bits = 0, depth_bits = 0;
  gl_context_t context = nullptr;
};

// Shows the last frame again, with the overlay drawn over it anew, when a context is current: for
// a window whose demo holds (nothing draws), so that a change of the overlay shows. It is shown
// as any frame is (SwapGLBuffers), to the frame sink too.
void ShowFrameAgain(window_c &window);

// How many buffer swaps there have been: a tick that did not change it showed no frame.
uint32_t GetGLSwapCount();

// Receives every frame that is shown, as it is about to be shown.
class gl_frame_sink_c {
public:
  virtual ~gl_frame_sink_c() = default;
  // rgb holds height rows of width pixels, top row first, three bytes (red, green, blue) per
  // pixel and no padding; it is valid during the call only.
  virtual void Frame(int32_t width, int32_t height, const uint8_t *rgb) = 0;
};

// The frame sink, none until a scope installs one (null installs none).
class gl_frame_sink_setting_c {
  friend class scoped_setting_c<gl_frame_sink_setting_c>;
  using value_t = gl_frame_sink_c *;
  static gl_frame_sink_c *Install(gl_frame_sink_c *sink);
};
using gl_frame_sink_scope_c = scoped_setting_c<gl_frame_sink_setting_c>;

// Draws over every frame just before it is shown (and before a frame sink reads it back), in
// the current context, leaving the context's state as it found it.
class gl_overlay_c {
public:
  virtual ~gl_overlay_c() = default;
  virtual void Draw(int32_t width, int32_t height) = 0;
};

// The overlay, none until a scope installs one (null installs none).
class gl_overlay_setting_c {
  friend class scoped_setting_c<gl_overlay_setting_c>;
  using value_t = gl_overlay_c *;
  static gl_overlay_c *Install(gl_overlay_c *overlay);
};
using gl_overlay_scope_c = scoped_setting_c<gl_overlay_setting_c>;
