/*
 * Swaps the global OpenGL function table for one that turns each call into a line of text in the
 * current recorder's calls list and answers queries from that recorder's fields. The constructor
 * copies the live table into saved, makes itself current and installs recording_api; the
 * destructor puts the copy back and clears current. Every recording function reaches its recorder
 * through current without a null check, so they are meant to run only while a recorder exists,
 * with one recorder current at a time.
 */
#include "gl_recorder.h"

#include <sstream>

#ifndef GL_CLIP_VOLUME_CLIPPING_HINT_EXT
// Supplies the extension constant when the GL headers lack it, so EnumName can list it and the
// hint calls are logged by name.
#define GL_CLIP_VOLUME_CLIPPING_HINT_EXT 0x80F0
#endif

// The recorder that every function in recording_api writes to and reads from; null while none
// exists.
gl_recorder_c *gl_recorder_c::current = nullptr;

namespace {

// Turns a GLenum into the text used in the log: listed names come back as their own spelling and
// anything else as lowercase hex, so an unlisted 0x8031 is written as "0x8031".
std::string EnumName(GLenum value) {
  switch (value) {
// Each NAME becomes a case label returning the stringized token; a switch may not repeat a value,
// so only names with distinct values can be listed, which is why GL_ZERO and GL_ONE are given as
// numerals below.
#define NAME(e)                                                                                    \
  case e:                                                                                          \
    return #e;
    // clang-format off
    NAME(GL_DEPTH_TEST) NAME(GL_FOG) NAME(GL_BLEND) NAME(GL_CULL_FACE) NAME(GL_TEXTURE_2D)
    NAME(GL_POINT_SMOOTH) NAME(GL_LINE_SMOOTH) NAME(GL_POLYGON_SMOOTH) NAME(GL_BACK) NAME(GL_CW)
    NAME(GL_LEQUAL) NAME(GL_FOG_MODE) NAME(GL_LINEAR) NAME(GL_FOG_START) NAME(GL_FOG_END)
    NAME(GL_FOG_COLOR) NAME(GL_PROJECTION) NAME(GL_MODELVIEW) NAME(GL_TEXTURE)
    NAME(GL_CLIP_VOLUME_CLIPPING_HINT_EXT) NAME(GL_DONT_CARE) NAME(GL_FASTEST)
    NAME(GL_FRONT_AND_BACK) NAME(GL_LINE) NAME(GL_FILL) NAME(GL_SMOOTH) NAME(GL_FLAT)
    NAME(GL_SRC_ALPHA) NAME(GL_ONE_MINUS_SRC_ALPHA) NAME(GL_SRC_COLOR) NAME(GL_TEXTURE_ENV)
    NAME(GL_TEXTURE_ENV_MODE) NAME(GL_MODULATE) NAME(GL_DECAL) NAME(GL_LINE_LOOP)
    NAME(GL_DOUBLEBUFFER) NAME(GL_MAX_TEXTURE_SIZE) NAME(GL_REPEAT) NAME(GL_NEAREST)
    NAME(GL_LINEAR_MIPMAP_LINEAR) NAME(GL_NEAREST_MIPMAP_NEAREST) NAME(GL_TEXTURE_WRAP_S)
    NAME(GL_TEXTURE_WRAP_T) NAME(GL_TEXTURE_MAG_FILTER) NAME(GL_TEXTURE_MIN_FILTER) NAME(GL_RGB)
    NAME(GL_RGBA) NAME(GL_RGB5) NAME(GL_RGBA4) NAME(GL_RGB8) NAME(GL_RGBA8) NAME(GL_UNSIGNED_BYTE)
    NAME(GL_UNPACK_ALIGNMENT) NAME(GL_UNPACK_ROW_LENGTH) NAME(GL_TRIANGLES) NAME(GL_QUADS)
#undef NAME
    // Values shared by several names
    case GL_ZERO: return "0";
    case GL_ONE: return "1";
    // clang-format on
  }
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

std::string Bool(GLboolean value) { return value ? "GL_TRUE" : "GL_FALSE"; }

// Joins the arguments of one call, each written with the stream's default format.
template <class... A> void Record(const char *name, const A &...args) {
  std::ostringstream out;
  out << name << '(';
  // index numbers the arguments so the separator is left off the first; the comma fold runs left
  // to right, so Record("glViewport", 0, 0, 640, 480) gives "glViewport(0, 0, 640, 480)", and
  // floats keep the default precision, 2.5f as "2.5" and 1.0f as "1".
  int index = 0;
  ((out << (index++ ? ", " : "") << args), ...);
  out << ')';
  gl_recorder_c::current->calls.push_back(out.str());
}

// Writes count values in braces, the fog colour as {0, 0, 0, 1} for example; each caller passes
// the fixed length OpenGL reads for that call.
std::string Floats(const GLfloat *values, int count) {
  std::ostringstream out;
  out << '{';
  for (int i = 0; i < count; i++)
    out << (i ? ", " : "") << values[i];
  out << '}';
  return out.str();
}

// Not logged, so version and extension checks never show in calls; GL_VERSION and GL_EXTENSIONS
// return the recorder's strings and every other name returns "Recorder", valid only until those
// strings change or the recorder goes.
const GLubyte *GetString(GLenum name) {
  gl_recorder_c *r = gl_recorder_c::current;
  static const char vendor[] = "Recorder";
  const char *text = name == GL_VERSION      ? r->version.c_str()
                     : name == GL_EXTENSIONS ? r->extensions.c_str()
                                             : vendor;
  return reinterpret_cast<const GLubyte *>(text);
}

// Logs the query and writes a single value: true only for GL_DOUBLEBUFFER while double_buffer is
// set, false for any other name.
void GetBooleanv(GLenum name, GLboolean *values) {
  Record("glGetBooleanv", EnumName(name));
  *values = name == GL_DOUBLEBUFFER && gl_recorder_c::current->double_buffer;
}

// Gives max_texture_size for GL_MAX_TEXTURE_SIZE and 0 for any other name.
void GetIntegerv(GLenum name, GLint *values) {
  Record("glGetIntegerv", EnumName(name));
  *values = name == GL_MAX_TEXTURE_SIZE ? gl_recorder_c::current->max_texture_size : 0;
}

// Hands back the pending error and resets it to GL_NO_ERROR, so a second call sees none; not
// logged.
GLenum GetError() {
  GLenum error = gl_recorder_c::current->error;
  gl_recorder_c::current->error = GL_NO_ERROR;
  return error;
}

// Aggregate initialisation is positional, so every entry must stand in the same order as the
// members of gl_api_c.
const gl_api_c recording_api = {
    GetString,
    GetBooleanv,
    GetIntegerv,
    GetError,
    [](GLenum cap) { Record("glEnable", EnumName(cap)); },
    [](GLenum cap) { Record("glDisable", EnumName(cap)); },
    [](GLenum target, GLenum mode) { Record("glHint", EnumName(target), EnumName(mode)); },
    [](GLint x, GLint y, GLsizei w, GLsizei h) { Record("glViewport", x, y, w, h); },
    [](GLenum mode) { Record("glDrawBuffer", EnumName(mode)); },
    [](GLenum mode) { Record("glReadBuffer", EnumName(mode)); },
    [](GLenum mode) { Record("glCullFace", EnumName(mode)); },
    [](GLenum mode) { Record("glFrontFace", EnumName(mode)); },
    [](GLenum func) { Record("glDepthFunc", EnumName(func)); },
    [](GLboolean flag) { Record("glDepthMask", Bool(flag)); },
    [](GLenum s, GLenum d) { Record("glBlendFunc", EnumName(s), EnumName(d)); },
    [](GLenum mode) { Record("glShadeModel", EnumName(mode)); },
    [](GLenum face, GLenum mode) { Record("glPolygonMode", EnumName(face), EnumName(mode)); },
    [](GLfloat width) { Record("glLineWidth", width); },
    [](GLenum name, GLint param) { Record("glFogi", EnumName(name), EnumName(param)); },
    [](GLenum name, GLfloat param) { Record("glFogf", EnumName(name), param); },
    [](GLenum name, const GLfloat *p) { Record("glFogfv", EnumName(name), Floats(p, 4)); },
    [](GLenum mode) { Record("glMatrixMode", EnumName(mode)); },
    []() { Record("glLoadIdentity"); },
    [](const GLfloat *m) { Record("glLoadMatrixf", Floats(m, 16)); },
    [](GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
      Record("glOrtho", l, r, b, t, n, f);
    },
    [](GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
      Record("glFrustum", l, r, b, t, n, f);
    },
    [](GLenum target, GLuint texture) { Record("glBindTexture", EnumName(target), texture); },
    [](GLenum target, GLenum name, GLint param) {
      Record("glTexEnvi", EnumName(target), EnumName(name), EnumName(param));
    },
    [](GLsizei count, GLuint *textures) {
      // Logs only the count, then numbers names on from last_texture: with last_texture at 0, two
      // requests for 2 names hand out 1, 2 and then 3, 4.
      Record("glGenTextures", count);
      for (GLsizei i = 0; i < count; i++)
        textures[i] = ++gl_recorder_c::current->last_texture;
    },
    [](GLsizei count, const GLuint *textures) {
      // Logs the count and only the first name; with a count of 0 or less the array is not read
      // and 0 is logged.
      Record("glDeleteTextures", count, count > 0 ? textures[0] : 0u);
    },
    [](GLenum name, GLint param) { Record("glPixelStorei", EnumName(name), param); },
    [](GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,
       GLint border, GLenum format, GLenum type, const void *) {
      Record("glTexImage2D", EnumName(target), level, EnumName(internal_format), width, height,
             border, EnumName(format), EnumName(type));
      // Moves a queued upload_error into error and clears it, so the failure applies to this
      // upload alone and the next GetError reports it.
      gl_recorder_c::current->error = gl_recorder_c::current->upload_error;
      gl_recorder_c::current->upload_error = GL_NO_ERROR;
    },
    [](GLenum target, GLenum name, GLint param) {
      Record("glTexParameteri", EnumName(target), EnumName(name), EnumName(param));
    },
    [](GLenum target, GLint internal_format, GLsizei width, GLsizei height, GLenum format,
       GLenum type, const void *) -> GLint {
      Record("gluBuild2DMipmaps", EnumName(target), EnumName(internal_format), width, height,
             EnumName(format), EnumName(type));
      gl_recorder_c::current->error = gl_recorder_c::current->upload_error;
      gl_recorder_c::current->upload_error = GL_NO_ERROR;
      return 0;
    },
    [](GLclampf r, GLclampf g, GLclampf b, GLclampf a) { Record("glClearColor", r, g, b, a); },
    [](GLbitfield mask) { Record("glClear", mask); },
    [](GLenum mode) {
      // GL_POINTS and GL_LINES share the values of GL_ZERO and GL_ONE, which EnumName writes as
      // "0" and "1", so these two modes are named here first.
      Record("glBegin", mode == GL_LINES    ? "GL_LINES"
                        : mode == GL_POINTS ? "GL_POINTS"
                                            : EnumName(mode));
    },
    []() { Record("glEnd"); },
    [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Record("glColor4f", r, g, b, a); },
    [](const GLfloat *v) { Record("glColor3fv", Floats(v, 3)); },
    [](GLfloat s, GLfloat t) { Record("glTexCoord2f", s, t); },
    [](const GLfloat *v) { Record("glTexCoord2fv", Floats(v, 2)); },
    [](const GLfloat *v) { Record("glTexCoord3fv", Floats(v, 3)); },
    [](const GLfloat *v) { Record("glVertex2fv", Floats(v, 2)); },
    [](const GLfloat *v) { Record("glVertex3fv", Floats(v, 3)); },
};

} // namespace

// saved is initialised before the body runs, so it holds the table that was live before
// recording_api replaces it.
gl_recorder_c::gl_recorder_c() : saved(gl) {
  current = this;
  gl = recording_api;
}

gl_recorder_c::~gl_recorder_c() {
  gl = saved;
  current = nullptr;
}
