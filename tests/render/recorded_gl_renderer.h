#pragma once

#include "gl_recorder.h"
#include "render/gl_renderer.h"

// The OpenGL renderer without a context: every call it makes goes to the recorder, which must
// outlive it. It starts from the initial state (whose calls are dropped) on a 640 x 480 screen.
class recorded_gl_renderer_c : public gl_renderer_c {
public:
  recorded_gl_renderer_c() {
    InitState();
    SetSize(640, 480);
    gl_recorder_c::current->calls.clear();
  }
  // The textures go while the recorder still takes their calls.
  ~recorded_gl_renderer_c() override { FreeCaches(); }
};
