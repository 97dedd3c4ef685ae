#pragma once

#include <cstdint>

#include "render/gl_api.h"
#include "render/gl_renderer.h"

// An OpenGL table whose functions do nothing; queries answer what the renderer's set-up needs
// (version 1.1, double buffering).
inline gl_api_c NoOpGLApi() {
  gl_api_c api = SystemGLApi();
  api.GetString = [](GLenum) { return reinterpret_cast<const GLubyte *>("1.1 No-op"); };
  api.GetBooleanv = [](GLenum, GLboolean *values) { *values = GL_TRUE; };
  api.GetIntegerv = [](GLenum, GLint *values) { *values = 1024; };
  api.GetError = []() -> GLenum { return GL_NO_ERROR; };
  api.Enable = api.Disable = [](GLenum) {};
  api.Hint = [](GLenum, GLenum) {};
  api.Viewport = [](GLint, GLint, GLsizei, GLsizei) {};
  api.DrawBuffer = api.ReadBuffer = api.CullFace = api.FrontFace = api.DepthFunc = api.ShadeModel =
      api.MatrixMode = [](GLenum) {};
  api.DepthMask = [](GLboolean) {};
  api.BlendFunc = api.PolygonMode = [](GLenum, GLenum) {};
  api.LineWidth = [](GLfloat) {};
  api.Fogi = [](GLenum, GLint) {};
  api.Fogf = [](GLenum, GLfloat) {};
  api.Fogfv = [](GLenum, const GLfloat *) {};
  api.LoadIdentity = []() {};
  api.LoadMatrixf = [](const GLfloat *) {};
  api.Ortho = api.Frustum = [](GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {};
  api.BindTexture = [](GLenum, GLuint) {};
  api.TexEnvi = [](GLenum, GLenum, GLint) {};
  api.Begin = [](GLenum) {};
  api.End = []() {};
  api.Color4f = [](GLfloat, GLfloat, GLfloat, GLfloat) {};
  api.Color3fv = api.TexCoord2fv = api.TexCoord3fv = api.Vertex2fv =
      api.Vertex3fv = [](const GLfloat *) {};
  api.TexCoord2f = [](GLfloat, GLfloat) {};
  return api;
}

// The OpenGL renderer over the no-op table (which must be in place before it is made), on a
// screen of the given size.
class no_op_gl_renderer_c : public gl_renderer_c {
public:
  explicit no_op_gl_renderer_c(int32_t screen_width = 640, int32_t screen_height = 480) {
    InitState();
    SetSize(screen_width, screen_height);
  }
};
