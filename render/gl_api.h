#pragma once

#include <GL/gl.h>

// Every OpenGL call of the renderer goes through this table. It is filled with libGL's own
// functions; tests point its entries at recorders to observe the calls that were issued (or
// that a cached state change issued none).
struct gl_api_c {
  // Context queries
  const GLubyte *(*GetString)(GLenum name);
  void (*GetBooleanv)(GLenum name, GLboolean *values);
  void (*GetIntegerv)(GLenum name, GLint *values);
  GLenum (*GetError)();

  // State
  void (*Enable)(GLenum cap);
  void (*Disable)(GLenum cap);
  void (*Hint)(GLenum target, GLenum mode);
  void (*Viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
  void (*DrawBuffer)(GLenum mode);
  void (*ReadBuffer)(GLenum mode);
  void (*CullFace)(GLenum mode);
  void (*FrontFace)(GLenum mode);
  void (*DepthFunc)(GLenum func);
  void (*DepthMask)(GLboolean flag);
  void (*BlendFunc)(GLenum sfactor, GLenum dfactor);
  void (*ShadeModel)(GLenum mode);
  void (*PolygonMode)(GLenum face, GLenum mode);
  void (*LineWidth)(GLfloat width);
  void (*Fogi)(GLenum name, GLint param);
  void (*Fogf)(GLenum name, GLfloat param);
  void (*Fogfv)(GLenum name, const GLfloat *params);

  // Matrices
  void (*MatrixMode)(GLenum mode);
  void (*LoadIdentity)();
  void (*LoadMatrixf)(const GLfloat *m);
  void (*Ortho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val,
                GLdouble far_val);
  void (*Frustum)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val,
                  GLdouble far_val);

  // Textures
  void (*BindTexture)(GLenum target, GLuint texture);
  void (*TexEnvi)(GLenum target, GLenum name, GLint param);
  void (*GenTextures)(GLsizei count, GLuint *textures);
  void (*DeleteTextures)(GLsizei count, const GLuint *textures);
  void (*PixelStorei)(GLenum name, GLint param);
  void (*TexImage2D)(GLenum target, GLint level, GLint internal_format, GLsizei width,
                     GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels);
  void (*TexParameteri)(GLenum target, GLenum name, GLint param);
  // gluBuild2DMipmaps: uploads the image and every halved level; answers 0 or a GLU error.
  GLint (*Build2DMipmaps)(GLenum target, GLint internal_format, GLsizei width, GLsizei height,
                          GLenum format, GLenum type, const void *pixels);

  // Frame buffer
  void (*ClearColor)(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
  void (*Clear)(GLbitfield mask);

  // Immediate-mode drawing
  void (*Begin)(GLenum mode);
  void (*End)();
  void (*Color4f)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
  void (*Color3fv)(const GLfloat *v);
  void (*TexCoord2f)(GLfloat s, GLfloat t);
  void (*TexCoord2fv)(const GLfloat *v);
  void (*TexCoord3fv)(const GLfloat *v);
  void (*Vertex2fv)(const GLfloat *v);
  void (*Vertex3fv)(const GLfloat *v);
};

// The table in use.
extern gl_api_c gl;

// The table filled with libGL's functions: what `gl` holds unless a test replaced entries.
const gl_api_c &SystemGLApi();
