#include "platform/gl_context.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <vector>

#include "platform/window.h"

namespace {

uint32_t swap_count = 0;
gl_frame_sink_c *frame_sink = nullptr;
gl_overlay_c *overlay = nullptr;
gl_context_keeper_c *keeper = nullptr;

// The state of a context as it was made goes on OpenGL's attribute stacks, to be put back when
// the context is taken again; the matrices, which the stacks do not hold, are reset.
void SaveNewState() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

void RestoreNewState() {
  for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glLoadIdentity();
  }
  glPopClientAttrib();
  glPopAttrib();
  SaveNewState();
}

// Reads the back buffer, turns it top row first and hands it to the sink. The read buffer and
// pack alignment are put back afterwards, so the renderer's view of the state stays true.
void ReadBackFrame(window_c &window) {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window.GetSDLWindow(), &width, &height);
  if (width <= 0 || height <= 0)
    return;
  static std::vector<uint8_t> upside_down, pixels; // kept from frame to frame
  size_t row = size_t(width) * 3;
  upside_down.resize(row * size_t(height));
  pixels.resize(upside_down.size());
  GLint read_buffer = GL_BACK, alignment = 4;
  glGetIntegerv(GL_READ_BUFFER, &read_buffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, upside_down.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glReadBuffer(GLenum(read_buffer));
  for (int y = 0; y < height; y++)
    std::copy_n(upside_down.data() + size_t(height - 1 - y) * row, row, pixels.data() + y * row);
  frame_sink->Frame(width, height, pixels.data());
}

} // namespace

bool SetGLPixelFormat(window_c &window, int32_t color_bits, int32_t depth_bits) {
  int red = 0, green = 0, blue = 0;
  if (color_bits >= 24) {
    red = green = blue = 8;
  } else if (color_bits >= 15) {
    red = blue = 5;
    green = color_bits == 15 ? 5 : 6;
  }
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  // Without a request the format still needs a depth buffer: scenes are drawn with depth
  // testing, and a format of depth 0 (which X servers do offer) would draw every face over the
  // ones in front of it. 16 bits is the least that is asked for; the format may give more.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits > 0 ? depth_bits : 16);
  // The fixed-function pipeline the renderer drives needs a compatibility context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  const bool kept = keeper && &keeper->window == &window;
  if (kept && keeper->format_set && keeper->color_bits == color_bits &&
      keeper->depth_bits == depth_bits)
    return true;
  if (kept) {
    // The kept context belongs to the window's old format.
    if (keeper->context) {
      SDL_GL_MakeCurrent(window.GetSDLWindow(), nullptr);
      SDL_GL_DeleteContext(keeper->context);
      keeper->context = nullptr;
    }
    keeper->format_set = false;
  }
  if (!window.Rebuild())
    return false;
  if (kept) {
    keeper->format_set = true;
    keeper->color_bits = color_bits;
    keeper->depth_bits = depth_bits;
  }
  return true;
}

gl_context_t CreateGLContext(window_c &window) {
  const bool kept = keeper && &keeper->window == &window;
  if (kept && keeper->context) {
    if (SDL_GL_MakeCurrent(window.GetSDLWindow(), keeper->context) != 0)
      return nullptr;
    SDL_GL_SetSwapInterval(frame_sink ? 0 : 1);
    return keeper->context;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window.GetSDLWindow());
  if (!context)
    return nullptr;
  if (SDL_GL_MakeCurrent(window.GetSDLWindow(), context) != 0) {
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(frame_sink ? 0 : 1); // a driver without vertical sync refuses; fine
  if (kept) {
    keeper->context = context;
    SaveNewState();
  }
  return context;
}

void DeleteGLContext(gl_context_t context) {
  if (!context)
    return;
  if (keeper && context == keeper->context) {
    RestoreNewState();
    return;
  }
  SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
  SDL_GL_DeleteContext(context);
}

void GetGLFormatBits(int32_t &color_bits, int32_t &depth_bits) {
  int red = 0, green = 0, blue = 0, depth = 0;
  SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
  SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
  SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  color_bits = red + green + blue;
  depth_bits = depth;
}

void SwapGLBuffers(window_c &window) {
  if (overlay)
    overlay->Draw(window.GetWidth(), window.GetHeight());
  if (frame_sink)
    ReadBackFrame(window);
  SDL_GL_SwapWindow(window.GetSDLWindow());
  swap_count++;
}

uint32_t GetGLSwapCount() { return swap_count; }

gl_overlay_c *gl_overlay_setting_c::Install(gl_overlay_c *new_overlay) {
  gl_overlay_c *previous = overlay;
  overlay = new_overlay;
  return previous;
}

gl_frame_sink_c *gl_frame_sink_setting_c::Install(gl_frame_sink_c *sink) {
  gl_frame_sink_c *previous = frame_sink;
  frame_sink = sink;
  return previous;
}

gl_context_keeper_c::gl_context_keeper_c(window_c &kept_window)
    : window(kept_window), outer(keeper) {
  keeper = this;
}

gl_context_keeper_c::~gl_context_keeper_c() {
  keeper = const_cast<gl_context_keeper_c *>(outer);
  if (context) {
    SDL_GL_MakeCurrent(window.GetSDLWindow(), nullptr);
    SDL_GL_DeleteContext(context);
  }
}

void ShowFrameAgain(window_c &window) {
  if (!SDL_GL_GetCurrentContext())
    return;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window.GetSDLWindow(), &width, &height);
  // The shown frame is copied from the front buffer to the back one, under identity matrices,
  // with nothing that would change its pixels on the way.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
  }
  for (GLenum cap : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LIGHTING, GL_FOG, GL_BLEND, GL_ALPHA_TEST,
                     GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_DITHER})
    glDisable(cap);
  glViewport(0, 0, width, height);
  glPixelZoom(1.0f, 1.0f);
  glRasterPos2f(-1.0f, -1.0f);
  glReadBuffer(GL_FRONT);
  glDrawBuffer(GL_BACK);
  glCopyPixels(0, 0, width, height, GL_COLOR);
  for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION}) {
    glMatrixMode(mode);
    glPopMatrix();
  }
  glPopAttrib();
  SwapGLBuffers(window);
}
