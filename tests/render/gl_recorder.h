#pragma once

#include <string>
#include <vector>

#include "render/gl_api.h"

// Points the OpenGL table at functions that write each call as a line of text ("glEnable(
// GL_FOG)") and answer queries with the values set here. The previous table comes back when the
// recorder goes.
class gl_recorder_c {
public:
  gl_recorder_c();
  gl_recorder_c(const gl_recorder_c &) = delete;
  gl_recorder_c &operator=(const gl_recorder_c &) = delete;
  ~gl_recorder_c();

  std::vector<std::string> calls;
  std::string version = "1.1 Recorder";
  std::string extensions = "GL_EXT_texture GL_EXT_clip_volume_hint";
  bool double_buffer = true;
  int max_texture_size = 512;
  GLenum error = GL_NO_ERROR;
  // The error that the next texture upload leaves (then reset), and the last name handed out.
  GLenum upload_error = GL_NO_ERROR;
  GLuint last_texture = 0;

  static gl_recorder_c *current;

private:
  gl_api_c saved;
};
