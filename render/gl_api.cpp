#include "render/gl_api.h"

#include <GL/glu.h>

namespace {

const gl_api_c system_api = {
    glGetString,     glGetBooleanv,
    glGetIntegerv,   glGetError,
    glEnable,        glDisable,
    glHint,          glViewport,
    glDrawBuffer,    glReadBuffer,
    glCullFace,      glFrontFace,
    glDepthFunc,     glDepthMask,
    glBlendFunc,     glShadeModel,
    glPolygonMode,   glLineWidth,
    glFogi,          glFogf,
    glFogfv,         glMatrixMode,
    glLoadIdentity,  glLoadMatrixf,
    glOrtho,         glFrustum,
    glBindTexture,   glTexEnvi,
    glGenTextures,   glDeleteTextures,
    glPixelStorei,   glTexImage2D,
    glTexParameteri, gluBuild2DMipmaps,
    glClearColor,    glClear,
    glBegin,         glEnd,
    glColor4f,       glColor3fv,
    glTexCoord2f,    glTexCoord2fv,
    glTexCoord3fv,   glVertex2fv,
    glVertex3fv,
};

} // namespace

gl_api_c gl = system_api;

const gl_api_c &SystemGLApi() { return system_api; }
