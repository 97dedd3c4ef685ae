/*
 * Keeps a record of every OpenGL state the renderer touches and changes OpenGL only where a
 * request differs from that record. InitState checks the context, sets the fixed states, then runs
 * every Apply... so the record starts equal to OpenGL; from then on each Set... compares and
 * forwards. SetView, SetTextureMatrix and SetColor always reach OpenGL. While fog is on,
 * SetBlending picks black or the fog's own colour, and any known OpenGL error ends the program.
 */
#include "render/gl_setup.h"

#include <cstdlib>
#include <cstring>

#include "base/error.h"
#include "render/gl_api.h"
#include "scene/fog.h"
#include "scene/vecmath.h"

#ifndef GL_CLIP_VOLUME_CLIPPING_HINT_EXT
#define GL_CLIP_VOLUME_CLIPPING_HINT_EXT 0x80F0
#endif

namespace {

// Never returns, which CheckError's switch relies on.
[[noreturn]] void GLError(const char *message) { FatalError("K7R_GL", "OpenGL", message); }

// A null string from glGetString becomes an empty one, so the version parse, the extension search
// and PrintInfo need no check.
const char *GLText(GLenum name) {
  const GLubyte *text = gl.GetString(name);
  return text ? reinterpret_cast<const char *>(text) : "";
}

void SetCap(GLenum cap, bool on) {
  if (on)
    gl.Enable(cap);
  else
    gl.Disable(cap);
}

} // namespace

bool gl_setup_c::SetupPixelFormat(window_c *new_window, int32_t new_color_bits,
                                  int32_t new_depth_bits) {
  window = new_window;
  return SetGLPixelFormat(*window, new_color_bits, new_depth_bits);
}

// On success, color_bits and depth_bits hold what was granted, which may differ from the request.
bool gl_setup_c::CreateContext() {
  context = CreateGLContext(*window);
  if (!context)
    return false;
  // The window system tells the format it granted only through a current context.
  GetGLFormatBits(color_bits, depth_bits);
  return true;
}

void gl_setup_c::DeleteContext() {
  DeleteGLContext(context);
  context = nullptr;
}

uint32_t gl_setup_c::InitState() {
  const char *version = GLText(GL_VERSION);
  char *end = nullptr;
  // For "1.1.0", strtol stops at the first dot, giving major 1 and minor 1, which passes. "1.0"
  // fails, and any major of 2 or more passes whatever the minor. A string without a leading number
  // gives major 0 and fails.
  long major = std::strtol(version, &end, 10);
  long minor = *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
  if (major < 1 || (major == 1 && minor < 1))
    GLError("OpenGL 1.1 or newer required!");

  GLboolean double_buffer = GL_FALSE;
  gl.GetBooleanv(GL_DOUBLEBUFFER, &double_buffer);
  if (!double_buffer)
    GLError("Double buffer not supported!");

  GLint max_size = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  max_texture_size = max_size;

  gl.DrawBuffer(GL_BACK);
  gl.ReadBuffer(GL_BACK);
  gl.Fogi(GL_FOG_MODE, GL_LINEAR);
  // Face culling stays off for the life of the context; 2D texturing stays on, and untextured
  // drawing binds texture 0.
  gl.Disable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  gl.FrontFace(GL_CW);
  gl.DepthFunc(GL_LEQUAL);
  gl.Enable(GL_TEXTURE_2D);

  has_clip_volume_hint = std::strstr(GLText(GL_EXTENSIONS), "GL_EXT_clip_volume_hint") != nullptr;

  // Each Apply... sets both OpenGL and the record, so the Set... shortcuts are right only from
  // here on.
  ApplyOrtho();
  ApplyIdentityView();
  ApplyClipping(true);
  ApplyDepthTest(false);
  ApplySmoothing(false);
  ApplyFogParams(nullptr);
  ApplyFog(false);
  ApplyFogColor(true);
  ApplyWireframe(false);
  ApplyLineWidth(1.0f);
  ApplyBlending(false, false, false);
  ApplyShading(false);
  ApplyNoTexture();
  ApplyIdentityTextureMatrix();
  return CheckError();
}

uint32_t gl_setup_c::CheckError() { return CheckError(gl.GetError()); }

// The cases need no break because GLError never returns. GL_NO_ERROR and unknown codes fall
// through to the return.
uint32_t gl_setup_c::CheckError(uint32_t error) {
  switch (error) {
  case GL_INVALID_ENUM:
    GLError("Unacceptable value!");
  case GL_INVALID_VALUE:
    GLError("Invalid value!");
  case GL_INVALID_OPERATION:
    GLError("Invalid operation!");
  case GL_STACK_OVERFLOW:
    GLError("Stack overflow!");
  case GL_STACK_UNDERFLOW:
    GLError("Stack underflow!");
  case GL_OUT_OF_MEMORY:
    GLError("Out of memory!");
  }
  return error;
}

void gl_setup_c::PrintInfo(std::ostream &out) const {
  out << "OpenGL Vendor: " << GLText(GL_VENDOR) << "\nOpenGL Renderer: " << GLText(GL_RENDERER)
      << "\nOpenGL Version: " << GLText(GL_VERSION)
      << "\nOpenGL Extensions: " << GLText(GL_EXTENSIONS)
      << "\nMaximum Texture Size: " << max_texture_size << 'x' << max_texture_size << '\n';
  if (has_clip_volume_hint)
    out << "Volume Clipping Hint\n";
}

// A zero or negative size is not sent to OpenGL, yet it is recorded. Repeating it costs nothing,
// and the old OpenGL viewport stays in force.
void gl_setup_c::ApplyViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width > 0 && height > 0)
    gl.Viewport(x, y, width, height);
  viewport[0] = x;
  viewport[1] = y;
  viewport[2] = width;
  viewport[3] = height;
}

void gl_setup_c::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (x != viewport[0] || y != viewport[1] || width != viewport[2] || height != viewport[3])
    ApplyViewport(x, y, width, height);
}

// Maps the -1..1 cube straight onto the viewport. Clearing perspective makes the next
// SetPerspective load its frustum whatever its factors.
void gl_setup_c::ApplyOrtho() {
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadIdentity();
  gl.Ortho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
  projection_x = projection_y = projection_near = projection_far = -1.0f;
  perspective = false;
}

void gl_setup_c::SetOrtho() {
  if (perspective)
    ApplyOrtho();
}

// The frustum's half-extents at the near plane are the near distance times the factors. Near 1
// with x factor 0.75 gives left -0.75 and right 0.75.
void gl_setup_c::SetPerspective(float x_factor, float y_factor, float near_plane, float far_plane) {
  if (perspective && x_factor == projection_x && y_factor == projection_y &&
      near_plane == projection_near && far_plane == projection_far)
    return;
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadIdentity();
  gl.Frustum(-near_plane * x_factor, near_plane * x_factor, -near_plane * y_factor,
             near_plane * y_factor, near_plane, far_plane);
  projection_x = x_factor;
  projection_y = y_factor;
  projection_near = near_plane;
  projection_far = far_plane;
  perspective = true;
}

void gl_setup_c::ApplyIdentityView() {
  gl.MatrixMode(GL_MODELVIEW);
  gl.LoadIdentity();
  view_loaded = false;
}

void gl_setup_c::SetIdentityView() {
  if (view_loaded)
    ApplyIdentityView();
}

// Always loads the matrix without comparing, and it reads the perspective flag now. A view set
// after SetOrtho uses the 1,1,-1 scale, so a projection change must come before the view.
void gl_setup_c::SetView(const mat34_c &transform) {
  // The camera's normalised space is scaled back by the projection factors (the frustum uses
  // the same ones), and z is negated so that the camera's forward axis becomes OpenGL's -z.
  mat34_c scale;
  if (perspective)
    scale.SetScale(vec3_c(projection_x, projection_y, -1.0f));
  else
    scale.SetScale(vec3_c(1.0f, 1.0f, -1.0f));
  mat34_c product;
  mat44_c view(transform.Multiply(scale, product));
  gl.MatrixMode(GL_MODELVIEW);
  gl.LoadMatrixf(view.m);
  view_loaded = true;
}

// With the extension, clipping on sends GL_DONT_CARE and off sends GL_FASTEST. Without it the call
// does nothing and the record stays as it was.
void gl_setup_c::ApplyClipping(bool on) {
  if (!has_clip_volume_hint)
    return;
  gl.Hint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, on ? GL_DONT_CARE : GL_FASTEST);
  clipping = on;
}

void gl_setup_c::SetClipping(bool on) {
  if (has_clip_volume_hint && on != clipping)
    ApplyClipping(on);
}

void gl_setup_c::ApplyDepthTest(bool on) {
  SetCap(GL_DEPTH_TEST, on);
  depth_test = on;
}

void gl_setup_c::SetDepthTest(bool on) {
  if (on != depth_test)
    ApplyDepthTest(on);
}

// A null leaves OpenGL's fog range as it is and only drops the record. SetFog keeps fog off from
// its next call, though fog already on stays on until then.
void gl_setup_c::ApplyFogParams(const fog_c *params) {
  if (!params) {
    fog_params = false;
    return;
  }
  gl.Fogf(GL_FOG_START, params->min_distance);
  gl.Fogf(GL_FOG_END, params->max_distance);
  fog_color[0] = params->color.x;
  fog_color[1] = params->color.y;
  fog_color[2] = params->color.z;
  fog_start = params->min_distance;
  fog_end = params->max_distance;
  fog_params = true;
  // While black is selected, the new colour only waits in the record. SetBlending loads it when
  // non-additive geometry comes under fog.
  if (!fog_black)
    ApplyFogColor(false);
}

void gl_setup_c::SetFogParams(const fog_c *params) {
  if (!params) {
    if (fog_params)
      ApplyFogParams(nullptr);
    return;
  }
  if (fog_params && params->color.x == fog_color[0] && params->color.y == fog_color[1] &&
      params->color.z == fog_color[2] && params->min_distance == fog_start &&
      params->max_distance == fog_end)
    return;
  ApplyFogParams(params);
}

void gl_setup_c::ApplyFogColor(bool black) {
  const GLfloat black_color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const GLfloat own_color[4] = {fog_color[0], fog_color[1], fog_color[2], 1.0f};
  gl.Fogfv(GL_FOG_COLOR, black ? black_color : own_color);
  fog_black = black;
}

void gl_setup_c::ApplyFog(bool on) {
  SetCap(GL_FOG, on);
  fog = on;
}

void gl_setup_c::SetFog(bool on) {
  // Fog is never left enabled without parameters.
  bool wanted = on && fog_params;
  if (wanted != fog)
    ApplyFog(wanted);
}

void gl_setup_c::ApplySmoothing(bool on) {
  SetCap(GL_POINT_SMOOTH, on);
  SetCap(GL_LINE_SMOOTH, on);
  SetCap(GL_POLYGON_SMOOTH, on);
  smoothing = on;
}

void gl_setup_c::SetSmoothing(bool on) {
  if (on != smoothing)
    ApplySmoothing(on);
}

void gl_setup_c::ApplyWireframe(bool on) {
  gl.PolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
  wireframe = on;
}

void gl_setup_c::SetWireframe(bool on) {
  if (on != wireframe)
    ApplyWireframe(on);
}

void gl_setup_c::ApplyLineWidth(float width) {
  gl.LineWidth(width);
  line_width = width;
}

void gl_setup_c::SetLineWidth(float width) {
  if (width != line_width)
    ApplyLineWidth(width);
}

// Additive takes precedence over multiply, and multiply over alpha. Additive with alpha gives
// SRC_ALPHA,ONE, and without it ONE,ONE. Multiply gives ZERO,SRC_COLOR, the destination times the
// source colour. Alpha alone gives SRC_ALPHA,ONE_MINUS_SRC_ALPHA, and depth writes stay on only
// while all three are off.
void gl_setup_c::ApplyBlending(bool new_additive, bool new_alpha, bool new_multiply) {
  if (!new_additive && !new_alpha && !new_multiply) {
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
  } else {
    // Blended geometry never writes depth.
    gl.DepthMask(GL_FALSE);
    gl.Enable(GL_BLEND);
    if (new_additive)
      gl.BlendFunc(new_alpha ? GL_SRC_ALPHA : GL_ONE, GL_ONE);
    else if (new_multiply)
      gl.BlendFunc(GL_ZERO, GL_SRC_COLOR);
    else
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  additive = new_additive;
  alpha = new_alpha;
  multiply = new_multiply;
}

// The blending record tells whether depth writes are off, because ApplyBlending ties the depth
// mask to it.
void gl_setup_c::ClearDepthBuffer(bool with_color) {
  const bool blending = additive || alpha || multiply;
  if (blending)
    gl.DepthMask(GL_TRUE);
  gl.Clear(GL_DEPTH_BUFFER_BIT | (with_color ? GL_COLOR_BUFFER_BIT : 0));
  if (blending)
    gl.DepthMask(GL_FALSE);
}

// The fog colour is chosen only while fog is on, so a batch should call SetFog before SetBlending.
// This check runs even when the blending itself is unchanged.
void gl_setup_c::SetBlending(bool new_additive, bool new_alpha, bool new_multiply) {
  if (new_additive != additive || new_alpha != alpha || new_multiply != multiply)
    ApplyBlending(new_additive, new_alpha, new_multiply);
  // While fog is on, additive geometry fogs towards black (adding nothing) and everything else
  // towards the fog colour.
  if (fog && new_additive != fog_black)
    ApplyFogColor(new_additive);
}

void gl_setup_c::ApplyShading(bool smooth) {
  gl.ShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
  smooth_shading = smooth;
}

void gl_setup_c::SetShading(bool smooth) {
  if (smooth != smooth_shading)
    ApplyShading(smooth);
}

void gl_setup_c::ApplyNoTexture() {
  gl.BindTexture(GL_TEXTURE_2D, 0);
  texture_bound = false;
}

void gl_setup_c::SetNoTexture() {
  if (texture_bound)
    ApplyNoTexture();
}

// The texture must not be null, since its own Bind is called. The same texture with the other
// environment is bound again. Decal takes the texture's colour, while modulate multiplies it by
// the current colour.
void gl_setup_c::SetTexture(const renderer_c::texture_c *texture, bool new_modulate) {
  if (texture_bound && texture == bound_texture && new_modulate == modulate)
    return;
  texture->Bind();
  gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, new_modulate ? GL_MODULATE : GL_DECAL);
  bound_texture = texture;
  texture_bound = true;
  modulate = new_modulate;
}

void gl_setup_c::ApplyIdentityTextureMatrix() {
  gl.MatrixMode(GL_TEXTURE);
  gl.LoadIdentity();
  texture_matrix = false;
}

void gl_setup_c::SetIdentityTextureMatrix() {
  if (texture_matrix)
    ApplyIdentityTextureMatrix();
}

// Never compared with the record; the flag only tells SetIdentityTextureMatrix that a reset is
// due.
void gl_setup_c::SetTextureMatrix(const mat44_c &matrix) {
  gl.MatrixMode(GL_TEXTURE);
  gl.LoadMatrixf(matrix.m);
  texture_matrix = true;
}

void gl_setup_c::SetColor(const vec3_c &color, float alpha_value) {
  gl.Color4f(color.x, color.y, color.z, alpha_value);
}
