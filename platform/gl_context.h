#pragma once

#include <cstdint>

class window_c;

// OpenGL pixel formats, contexts and buffer swaps on the program's window.

using gl_context_t = void *;

// Asks for a double-buffered RGBA pixel format with the colour bits (16: 5-6-5; 24 or 32: 8 bits
// per channel; 0: whatever the display offers) and at least the depth bits. The window system
// fixes a window's pixel format when the window is made, so the window is rebuilt with the new
// format; the window_c object stays the same. False when no format fits (the window is kept).
bool SetGLPixelFormat(window_c &window, int32_t color_bits, int32_t depth_bits);

// Creates an OpenGL context on the window and makes it current; null on failure (a context that
// cannot be made current is deleted again).
gl_context_t CreateGLContext(window_c &window);

// Makes no context current, then deletes the context.
void DeleteGLContext(gl_context_t context);

// The colour and depth bits of the current context's pixel format, as actually obtained.
void GetGLFormatBits(int32_t &color_bits, int32_t &depth_bits);

// Shows the back buffer.
void SwapGLBuffers(window_c &window);
