/*
 * Checks the OpenGL state cache gl_setup_c entirely through the recorder, by comparing logged call
 * lists. InitState is tested for its full order and its version and double-buffer checks, and
 * CheckError for which codes are fatal; the other tests show that each setter sends a change once
 * and skips repeats, that a few calls go out every time, and how the fog colour switches with
 * additive blending. The fixture brings the cache to its initial state and drops those calls, and
 * Take hands over and empties the log so each check sees only the calls since the previous one.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fake_textures.h"
#include "gl_recorder.h"
#include "render/gl_setup.h"
#include "scene/fog.h"
#include "scene/vecmath.h"
#include "tests/support/fatal_error.h"

namespace {

using calls_t = std::vector<std::string>;

// A state cache brought to its initial state against the recorder; the calls of InitState are
// dropped, so each test sees only its own.
class gl_setup_f : public ::testing::Test {
protected:
  void SetUp() override {
    setup.InitState();
    recorder.calls.clear();
  }
  // Swapping leaves the log empty, so calling Take just to discard calls also resets what the next
  // check sees.
  calls_t Take() {
    calls_t taken;
    taken.swap(recorder.calls);
    return taken;
  }
  // Declared before setup, so it is installed before the cache issues any call and outlives it.
  gl_recorder_c recorder;
  gl_setup_c setup;
};

fog_c MakeFog(float r, float g, float b, float start, float end) {
  fog_c fog;
  fog.color.Set(r, g, b);
  fog.min_distance = start;
  fog.max_distance = end;
  return fog;
}

TEST(GLSetupInit, IssuesTheInitialStateInOrder) {
  calls_t expected = {
      "glGetBooleanv(GL_DOUBLEBUFFER)",
      "glGetIntegerv(GL_MAX_TEXTURE_SIZE)",
      "glDrawBuffer(GL_BACK)",
      "glReadBuffer(GL_BACK)",
      "glFogi(GL_FOG_MODE, GL_LINEAR)",
      "glDisable(GL_CULL_FACE)",
      "glCullFace(GL_BACK)",
      "glFrontFace(GL_CW)",
      "glDepthFunc(GL_LEQUAL)",
      "glEnable(GL_TEXTURE_2D)",
      "glMatrixMode(GL_PROJECTION)",
      "glLoadIdentity()",
      "glOrtho(-1, 1, -1, 1, -1, 1)",
      "glMatrixMode(GL_MODELVIEW)",
      "glLoadIdentity()",
      "glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_DONT_CARE)",
      "glDisable(GL_DEPTH_TEST)",
      "glDisable(GL_POINT_SMOOTH)",
      "glDisable(GL_LINE_SMOOTH)",
      "glDisable(GL_POLYGON_SMOOTH)",
      "glDisable(GL_FOG)",
      "glFogfv(GL_FOG_COLOR, {0, 0, 0, 1})",
      "glPolygonMode(GL_FRONT_AND_BACK, GL_FILL)",
      "glLineWidth(1)",
      "glDepthMask(GL_TRUE)",
      "glDisable(GL_BLEND)",
      "glShadeModel(GL_FLAT)",
      "glBindTexture(GL_TEXTURE_2D, 0)",
      "glMatrixMode(GL_TEXTURE)",
      "glLoadIdentity()",
  };
  {
    // The braces end this recorder before the second one starts, so only one is current at a time
    // and the real table is restored in between.
    gl_recorder_c recorder;
    gl_setup_c setup;
    // 0 is the code InitState returns when all is well; 512 is the recorder's default
    // max_texture_size.
    EXPECT_EQ(setup.InitState(), 0u);
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_EQ(setup.GetMaxTextureSize(), 512);
  }
  // Without the clip-volume extension the hint is never touched.
  expected.erase(expected.begin() + 15);
  gl_recorder_c recorder;
  recorder.extensions = "GL_EXT_texture";
  gl_setup_c setup;
  setup.InitState();
  EXPECT_EQ(recorder.calls, expected);
  recorder.calls.clear();
  setup.SetClipping(false);
  setup.SetClipping(true);
  EXPECT_TRUE(recorder.calls.empty());
}

// Any version below 1.1, the empty string included, is rejected; trailing text after the number
// does not matter.
TEST(GLSetupInit, AcceptsVersion11AndLaterOnly) {
  struct {
    const char *version;
    bool accepted;
  } cases[] = {
      {"1.0", false}, {"1.0.3 Old", false},
      {"0.9", false}, {"", false},
      {"1.1", true},  {"1.2.1 Mesa", true},
      {"2.0", true},  {"4.6 (Compatibility Profile) Mesa 23.2.1", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.version);
    gl_recorder_c recorder;
    recorder.version = c.version;
    gl_setup_c setup;
    if (c.accepted) {
      EXPECT_EQ(setup.InitState(), 0u);
      continue;
    }
    // The check comes before any logged call, even the double-buffer query.
    EXPECT_EQ(FatalErrorOf([&] { setup.InitState(); }),
              "K7R_GL|OpenGL|OpenGL 1.1 or newer required!");
    EXPECT_TRUE(recorder.calls.empty()); // nothing was set up
  }
}

TEST(GLSetupInit, RequiresDoubleBuffering) {
  gl_recorder_c recorder;
  recorder.double_buffer = false;
  gl_setup_c setup;
  EXPECT_EQ(FatalErrorOf([&] { setup.InitState(); }), "K7R_GL|OpenGL|Double buffer not supported!");
}

// Six codes raise a fatal error with their own message; GL_NO_ERROR and a code outside the six are
// handed back unchanged.
TEST(GLSetupCheckError, KnownErrorsAreFatalOthersAreReturned) {
  struct {
    GLenum code;
    const char *message;
  } cases[] = {
      {GL_INVALID_ENUM, "Unacceptable value!"},
      {GL_INVALID_VALUE, "Invalid value!"},
      {GL_INVALID_OPERATION, "Invalid operation!"},
      {GL_STACK_OVERFLOW, "Stack overflow!"},
      {GL_STACK_UNDERFLOW, "Stack underflow!"},
      {GL_OUT_OF_MEMORY, "Out of memory!"},
      {GL_NO_ERROR, nullptr},
      {0x8031, nullptr},
  };
  gl_recorder_c recorder;
  gl_setup_c setup;
  // One cache for all cases: GetError clears recorder.error after each read, so setting it before
  // each call is enough.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    recorder.error = c.code;
    if (!c.message) {
      EXPECT_EQ(setup.CheckError(), c.code);
      continue;
    }
    EXPECT_EQ(FatalErrorOf([&] { setup.CheckError(); }), std::string("K7R_GL|OpenGL|") + c.message);
  }
}

TEST_F(gl_setup_f, PrintInfoWritesTheOpenGLDescription) {
  std::ostringstream out;
  setup.PrintInfo(out);
  // Vendor and renderer both read "Recorder" because the recorder answers every string query other
  // than version and extensions that way; the last line appears because the extension list names
  // the clip-volume hint.
  EXPECT_EQ(out.str(), "OpenGL Vendor: Recorder\nOpenGL Renderer: Recorder\n"
                       "OpenGL Version: 1.1 Recorder\n"
                       "OpenGL Extensions: GL_EXT_texture GL_EXT_clip_volume_hint\n"
                       "Maximum Texture Size: 512x512\nVolume Clipping Hint\n");
}

TEST_F(gl_setup_f, RequestsOfTheCurrentStateIssueNothing) {
  fog_c fog = MakeFog(0.5f, 0.5f, 0.5f, 1.0f, 2.0f);
  // Every request below matches the state InitState left, so none of them is sent.
  setup.SetOrtho();
  setup.SetIdentityView();
  setup.SetClipping(true);
  setup.SetDepthTest(false);
  setup.SetSmoothing(false);
  setup.SetFogParams(nullptr);
  setup.SetFog(false);
  setup.SetFog(true); // no parameters: stays off
  setup.SetWireframe(false);
  setup.SetLineWidth(1.0f);
  setup.SetBlending(false, false, false);
  setup.SetShading(false);
  setup.SetNoTexture();
  setup.SetIdentityTextureMatrix();
  EXPECT_EQ(Take(), calls_t());
  // Fog is on only with parameters.
  setup.SetFogParams(&fog);
  setup.SetFog(true);
  // Setting the parameters sends start and end only; the colour waits until blending selects it,
  // and fog then switches on.
  EXPECT_EQ(Take(),
            calls_t({"glFogf(GL_FOG_START, 1)", "glFogf(GL_FOG_END, 2)", "glEnable(GL_FOG)"}));
}

// Each change reaches OpenGL once; repeating it issues nothing.
TEST_F(gl_setup_f, EachChangeIsAppliedOnceThenSkipped) {
  // Static so the captureless lambdas below, which must convert to plain function pointers, can
  // refer to it.
  static fog_c fog = MakeFog(0.25f, 0.5f, 1.0f, 10.0f, 100.0f);
  // In the perspective case the first two values scale the near distance 2: 0.5*2 = 1 and 0.25*2 =
  // 0.5 give the frustum bounds ±1 and ±0.5.
  struct {
    const char *what;
    void (*change)(gl_setup_c &);
    calls_t expected;
  } cases[] = {
      {"viewport",
       [](gl_setup_c &s) { s.SetViewport(0, 0, 640, 480); },
       {"glViewport(0, 0, 640, 480)"}},
      {"perspective",
       [](gl_setup_c &s) { s.SetPerspective(0.5f, 0.25f, 2.0f, 100.0f); },
       {"glMatrixMode(GL_PROJECTION)", "glLoadIdentity()", "glFrustum(-1, 1, -0.5, 0.5, 2, 100)"}},
      {"clipping",
       [](gl_setup_c &s) { s.SetClipping(false); },
       {"glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_FASTEST)"}},
      {"depth test", [](gl_setup_c &s) { s.SetDepthTest(true); }, {"glEnable(GL_DEPTH_TEST)"}},
      {"smoothing",
       [](gl_setup_c &s) { s.SetSmoothing(true); },
       {"glEnable(GL_POINT_SMOOTH)", "glEnable(GL_LINE_SMOOTH)", "glEnable(GL_POLYGON_SMOOTH)"}},
      {"fog parameters",
       [](gl_setup_c &s) { s.SetFogParams(&fog); },
       {"glFogf(GL_FOG_START, 10)", "glFogf(GL_FOG_END, 100)"}},
      {"wireframe",
       [](gl_setup_c &s) { s.SetWireframe(true); },
       {"glPolygonMode(GL_FRONT_AND_BACK, GL_LINE)"}},
      {"line width", [](gl_setup_c &s) { s.SetLineWidth(2.5f); }, {"glLineWidth(2.5)"}},
      {"blending",
       [](gl_setup_c &s) { s.SetBlending(false, true, false); },
       {"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)",
        "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)"}},
      {"shading", [](gl_setup_c &s) { s.SetShading(true); }, {"glShadeModel(GL_SMOOTH)"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh cache per case starts every change from the initial state while still logging to the
    // fixture's recorder.
    gl_setup_c fresh;
    fresh.InitState();
    recorder.calls.clear();
    c.change(fresh);
    EXPECT_EQ(Take(), c.expected);
    // The identical request must now be skipped.
    c.change(fresh);
    EXPECT_EQ(Take(), calls_t());
  }
}

TEST_F(gl_setup_f, ResettersSkipUnlessTheStateWasChanged) {
  mat34_c transform;
  // Moves projection, view and texture matrix away from identity so the resets below have
  // something to undo.
  setup.SetPerspective(1.0f, 1.0f, 1.0f, 10.0f);
  setup.SetView(transform);
  setup.SetTextureMatrix(mat44_c(transform));
  Take();
  setup.SetOrtho();
  setup.SetIdentityView();
  setup.SetIdentityTextureMatrix();
  EXPECT_EQ(Take(), calls_t({"glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                             "glOrtho(-1, 1, -1, 1, -1, 1)", "glMatrixMode(GL_MODELVIEW)",
                             "glLoadIdentity()", "glMatrixMode(GL_TEXTURE)", "glLoadIdentity()"}));
  // Everything is at identity now, so the same resets issue nothing.
  setup.SetOrtho();
  setup.SetIdentityView();
  setup.SetIdentityTextureMatrix();
  EXPECT_EQ(Take(), calls_t());
}

TEST_F(gl_setup_f, ZeroSizedViewportIsRecordedButNotSent) {
  // A zero width is stored but not sent, so repeating it is skipped; a zero height likewise sends
  // nothing after the valid 640x480.
  setup.SetViewport(10, 20, 0, 480);
  setup.SetViewport(10, 20, 0, 480);
  EXPECT_EQ(Take(), calls_t());
  setup.SetViewport(10, 20, 640, 480);
  setup.SetViewport(10, 20, 640, 0);
  EXPECT_EQ(Take(), calls_t({"glViewport(10, 20, 640, 480)"}));
}

TEST_F(gl_setup_f, PerspectiveComparesEveryValueExactly) {
  // Values are compared without tolerance: 100.00001f is a different float from 100.0f, so matrix
  // mode, identity and frustum go out again, 3 calls.
  setup.SetPerspective(0.5f, 0.25f, 1.0f, 100.0f);
  Take();
  setup.SetPerspective(0.5f, 0.25f, 1.0f, 100.00001f);
  EXPECT_EQ(Take().size(), 3u);
  // Ortho in between forces the same perspective to be loaded again.
  setup.SetOrtho();
  Take();
  setup.SetPerspective(0.5f, 0.25f, 1.0f, 100.00001f);
  EXPECT_EQ(Take().size(), 3u);
}

TEST_F(gl_setup_f, ViewIsScaledByTheProjectionFactorsAndFlipsZ) {
  mat34_c transform;
  transform.SetTranslation(vec3_c(1.0f, 2.0f, 3.0f));
  setup.SetView(transform); // orthographic: (1, 1, -1)
  setup.SetPerspective(0.5f, 0.25f, 1.0f, 10.0f);
  Take();
  setup.SetView(transform); // never skipped
  setup.SetView(transform);
  // Perspective(0.5, 0.25, ...) scales x by 0.5, y by 0.25 and z by -1, so the translation (1, 2,
  // 3) becomes (0.5, 0.5, -3); the matrix is logged column by column with the translation in the
  // last four values.
  calls_t expected = {"glMatrixMode(GL_MODELVIEW)",
                      "glLoadMatrixf({0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, -1, 0, 0.5, 0.5, -3, 1})"};
  calls_t twice = expected;
  twice.insert(twice.end(), expected.begin(), expected.end());
  EXPECT_EQ(Take(), twice);
  setup.SetOrtho();
  Take();
  setup.SetView(transform);
  EXPECT_EQ(Take(), calls_t({"glMatrixMode(GL_MODELVIEW)",
                             "glLoadMatrixf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1, 2, -3, 1})"}));
}

// Additive wins over multiply and multiply over alpha: additive gives (GL_SRC_ALPHA or 1, 1)
// depending on alpha, multiply gives (0, GL_SRC_COLOR) whatever alpha is, and alpha alone the
// usual blend; GL_ONE and GL_ZERO are logged as 1 and 0.
TEST_F(gl_setup_f, BlendModesPickTheirFunctions) {
  struct {
    bool additive, alpha, multiply;
    const char *function;
  } cases[] = {
      {true, true, false, "glBlendFunc(GL_SRC_ALPHA, 1)"},
      {true, false, true, "glBlendFunc(1, 1)"},
      {false, true, true, "glBlendFunc(0, GL_SRC_COLOR)"},
      {false, false, true, "glBlendFunc(0, GL_SRC_COLOR)"},
      {false, true, false, "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.function);
    setup.SetBlending(c.additive, c.alpha, c.multiply);
    // A change from one blend mode to another resends the depth mask and the enable along with the
    // function.
    EXPECT_EQ(Take(), calls_t({"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)", c.function}));
  }
  // Switching blending off turns depth writes back on.
  setup.SetBlending(false, false, false);
  EXPECT_EQ(Take(), calls_t({"glDepthMask(GL_TRUE)", "glDisable(GL_BLEND)"}));
}

TEST_F(gl_setup_f, FogColourFollowsAdditiveBlendingOnlyWhileFogIsOn) {
  fog_c fog = MakeFog(0.25f, 0.5f, 1.0f, 10.0f, 100.0f);
  const std::string own = "glFogfv(GL_FOG_COLOR, {0.25, 0.5, 1, 1})";
  const std::string black = "glFogfv(GL_FOG_COLOR, {0, 0, 0, 1})";
  setup.SetFogParams(&fog); // black is selected: the colour waits
  setup.SetFog(true);
  Take();

  // Non-additive drawing selects the fog's own colour, which is sent now.
  setup.SetBlending(false, false, false);
  EXPECT_EQ(Take(), calls_t({own}));
  // Additive blending switches the fog colour to black.
  setup.SetBlending(true, false, false);
  EXPECT_EQ(Take(),
            calls_t({"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)", "glBlendFunc(1, 1)", black}));
  setup.SetBlending(true, true, false); // still additive: colour stays black
  EXPECT_EQ(Take(), calls_t({"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)",
                             "glBlendFunc(GL_SRC_ALPHA, 1)"}));
  setup.SetBlending(false, true, false);
  EXPECT_EQ(Take(), calls_t({"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)",
                             "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)", own}));

  // New parameters while the own colour is selected are sent at once.
  fog_c red = MakeFog(1.0f, 0.0f, 0.0f, 10.0f, 100.0f);
  setup.SetFogParams(&red);
  EXPECT_EQ(Take(), calls_t({"glFogf(GL_FOG_START, 10)", "glFogf(GL_FOG_END, 100)",
                             "glFogfv(GL_FOG_COLOR, {1, 0, 0, 1})"}));

  // With fog off the colour is left alone.
  setup.SetFog(false);
  EXPECT_EQ(Take(), calls_t({"glDisable(GL_FOG)"}));
  setup.SetBlending(true, false, false);
  setup.SetBlending(false, false, false);
  // rfind at 0 tests for a prefix: no logged call may begin with glFogfv.
  for (const std::string &call : Take())
    EXPECT_NE(call.rfind("glFogfv", 0), 0u) << call;
}

TEST_F(gl_setup_f, FogNeverStaysOnWithoutParameters) {
  fog_c fog = MakeFog(0.25f, 0.5f, 1.0f, 10.0f, 100.0f);
  setup.SetFogParams(&fog);
  setup.SetFog(true);
  Take();
  setup.SetFog(true); // already on
  setup.SetFogParams(nullptr);
  EXPECT_EQ(Take(), calls_t()); // dropping the parameters does not itself switch fog off
  // With no parameters, asking for fog switches it off.
  setup.SetFog(true);
  EXPECT_EQ(Take(), calls_t({"glDisable(GL_FOG)"}));
  setup.SetFog(true);
  EXPECT_EQ(Take(), calls_t());
  // The same parameters again count as new after being dropped.
  setup.SetFogParams(&fog);
  // Only start and end go out; fog is off, so the colour is not sent.
  EXPECT_EQ(Take(), calls_t({"glFogf(GL_FOG_START, 10)", "glFogf(GL_FOG_END, 100)"}));
}

TEST_F(gl_setup_f, FogParametersAreSentAgainWhenAnyOfTheFiveValuesChanges) {
  const fog_c first = MakeFog(0.25f, 0.5f, 1.0f, 10.0f, 100.0f);
  const fog_c changes[] = {
      MakeFog(0.5f, 0.5f, 1.0f, 10.0f, 100.0f),  MakeFog(0.25f, 0.75f, 1.0f, 10.0f, 100.0f),
      MakeFog(0.25f, 0.5f, 0.5f, 10.0f, 100.0f), MakeFog(0.25f, 0.5f, 1.0f, 20.0f, 100.0f),
      MakeFog(0.25f, 0.5f, 1.0f, 10.0f, 200.0f),
  };
  // Going back to first each round leaves exactly one of the five values changed.
  for (const fog_c &change : changes) {
    setup.SetFogParams(&first);
    Take();
    setup.SetFogParams(&change);
    std::ostringstream start, end;
    // Built with the same stream formatting as the recorder, so 20 and 200 print as "20" and
    // "200".
    start << "glFogf(GL_FOG_START, " << change.min_distance << ')';
    end << "glFogf(GL_FOG_END, " << change.max_distance << ')';
    EXPECT_EQ(Take(), calls_t({start.str(), end.str()}));
  }
  // The colour recorded last is the one sent when non-additive geometry selects it.
  setup.SetFog(true);
  setup.SetBlending(false, false, false);
  // {0.25, 0.5, 1, 1} is the final change's colour with alpha 1 added.
  EXPECT_EQ(Take(), calls_t({"glEnable(GL_FOG)", "glFogfv(GL_FOG_COLOR, {0.25, 0.5, 1, 1})"}));
}

TEST_F(gl_setup_f, TextureIsReboundOnAnyChangeOfTextureOrEnvironment) {
  // The fake textures log their binding as "bind" followed by their name, as the expectations
  // below show.
  recorded_texture_c a("a"), b("b");
  const std::string modulate = "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)";
  const std::string decal = "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)";
  setup.SetTexture(&a, true);
  EXPECT_EQ(Take(), calls_t({"bind a", modulate}));
  setup.SetTexture(&a, true);
  EXPECT_EQ(Take(), calls_t());
  // Switching only the environment mode from modulate to decal rebinds the texture as well.
  setup.SetTexture(&a, false);
  EXPECT_EQ(Take(), calls_t({"bind a", decal}));
  setup.SetTexture(&a, true);
  EXPECT_EQ(Take(), calls_t({"bind a", modulate}));
  setup.SetTexture(&b, true);
  EXPECT_EQ(Take(), calls_t({"bind b", modulate}));
  // The second unbind is skipped.
  setup.SetNoTexture();
  setup.SetNoTexture();
  EXPECT_EQ(Take(), calls_t({"glBindTexture(GL_TEXTURE_2D, 0)"}));
  setup.SetTexture(&b, true);
  EXPECT_EQ(Take(), calls_t({"bind b", modulate}));
  // Making a texture binds it outside the cache; the maker unbinds it again, so the cache is
  // true: no texture bound.
  setup.ApplyNoTexture();
  EXPECT_EQ(Take(), calls_t({"glBindTexture(GL_TEXTURE_2D, 0)"}));
  // After the forced unbind the cache records no texture, so this issues nothing.
  setup.SetNoTexture();
  EXPECT_EQ(Take(), calls_t());
  setup.SetTexture(&b, true);
  EXPECT_EQ(Take(), calls_t({"bind b", modulate}));
}

// The texture matrix and colour are never compared with what was sent before: a scale of (2, 3, 4)
// loads a matrix with that diagonal, and the same colour twice gives two glColor4f calls.
TEST_F(gl_setup_f, TextureMatrixAndColourAreSentEveryTime) {
  mat34_c scale;
  scale.SetScale(vec3_c(2.0f, 3.0f, 4.0f));
  setup.SetTextureMatrix(mat44_c(scale));
  setup.SetColor(vec3_c(0.25f, 0.5f, 0.75f), 0.5f);
  setup.SetColor(vec3_c(0.25f, 0.5f, 0.75f), 0.5f);
  EXPECT_EQ(Take(),
            calls_t({"glMatrixMode(GL_TEXTURE)",
                     "glLoadMatrixf({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})",
                     "glColor4f(0.25, 0.5, 0.75, 0.5)", "glColor4f(0.25, 0.5, 0.75, 0.5)"}));
}

} // namespace
