#include "platform/gl_context.h"

#include <SDL.h>

#include "platform/window.h"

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
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits);
  // The fixed-function pipeline the renderer drives needs a compatibility context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  return window.Rebuild();
}

gl_context_t CreateGLContext(window_c &window) {
  SDL_GLContext context = SDL_GL_CreateContext(window.GetSDLWindow());
  if (!context)
    return nullptr;
  if (SDL_GL_MakeCurrent(window.GetSDLWindow(), context) != 0) {
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  return context;
}

void DeleteGLContext(gl_context_t context) {
  if (!context)
    return;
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

void SwapGLBuffers(window_c &window) { SDL_GL_SwapWindow(window.GetSDLWindow()); }
