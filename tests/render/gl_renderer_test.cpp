/*
 * Drives the windowed and full-screen OpenGL renderers against a real context and checks what they
 * leave behind: buffer depths, pixels read back after clears, the viewport built from screen
 * fractions, the info dump, rejection of old versions and the switch into and out of full-screen
 * mode. One video connection serves the whole suite while each test makes its own window; where
 * the exact calls matter, a gl_recorder_c surrounds just the step being checked, and the version
 * test swaps GetString in the global table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "gl_recorder.h"
#include "platform/video.h"
#include "platform/window.h"
#include "render/gl_api.h"
#include "render/gl_renderer.h"
#include "scene/vecmath.h"
#include "tests/support/fatal_error.h"

// These tests draw through a real OpenGL context on an X display (xvfb-run in headless runs).
namespace {

// The colour of the pixel at (x, y) of the given buffer, as 0xRRGGBB.
uint32_t ReadPixel(GLenum buffer, int x, int y) {
  // Starts at zero so a read that writes nothing gives 0x000000.
  unsigned char rgb[3] = {};
  glReadBuffer(buffer);
  // Row alignment 1 keeps the three bytes of the pixel unpadded.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  // Puts the read buffer back to GL_BACK whichever buffer was read.
  glReadBuffer(GL_BACK);
  // Packs the bytes high to low: red (255, 0, 0) becomes 0xFF0000.
  return (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
}

class gl_renderer_f : public ::testing::Test {
protected:
  // The tests share one connection to the X server rather than connecting for every window.
  static void SetUpTestSuite() { ASSERT_TRUE(StartVideo()) << "no connection to the X server"; }
  static void TearDownTestSuite() { StopVideo(); }

  // Each test gets a fresh window under the shared connection.
  gl_renderer_f() : window("K-Vale test") {}
  window_c window;
};

TEST_F(gl_renderer_f, ARendererWithoutRequestedBitsStillGetsADepthBuffer) {
  // Scenes are drawn with depth testing: "let the format choose" must not mean no depth buffer.
  windowed_gl_renderer_c renderer(&window, 0, 0);
  EXPECT_GE(renderer.GetDepthBits(), 16);
}

TEST_F(gl_renderer_f, WindowedRendererTakesTheWindowSizeAndClears) {
  windowed_gl_renderer_c renderer(&window, 24, 16);
  EXPECT_EQ(renderer.GetWidth(), window.GetWidth());
  EXPECT_EQ(renderer.GetHeight(), window.GetHeight());
  EXPECT_GE(renderer.GetColorBits(), 24);
  EXPECT_GE(renderer.GetDepthBits(), 16);
  EXPECT_EQ(renderer.texture_packing, render_config_c::PACKING_BEST_QUALITY);
  EXPECT_GT(renderer.GetMaxTextureSize(), 0);

  renderer.ClearScreen(vec3_c(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(ReadPixel(GL_BACK, 10, 10), 0xFF0000u);
  // Blank clears, shows the frame and clears the new back buffer as well.
  renderer.Blank(vec3_c(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(ReadPixel(GL_BACK, 10, 10), 0x0000FFu);
  {
    // Made after the renderer, so only Blank's calls are caught: one glClearColor serves both
    // clears, 16384 is GL_COLOR_BUFFER_BIT, and showing the frame between them issues no logged
    // call.
    gl_recorder_c recorder;
    renderer.Blank(vec3_c(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"glClearColor(0, 0, 1, 1)",
                                                        "glClear(16384)", "glClear(16384)"}));
  }
  // Clearing the depth alone leaves the colour.
  renderer.ClearDepth();
  EXPECT_EQ(ReadPixel(GL_BACK, 10, 10), 0x0000FFu);
  {
    // After blended drawing, which writes no depth, depth writes are on for the clear.
    renderer.SetBlending(true, false, false);
    // Made after SetBlending so its calls stay out of the log. 16640 is the colour and depth bits
    // together and 256 the depth bit alone; each clear turns depth writes on and then off again,
    // leaving the blended state as it was.
    gl_recorder_c recorder;
    renderer.ClearScreen(vec3_c(0.0f, 0.0f, 1.0f));
    renderer.ClearDepth();
    EXPECT_EQ(
        recorder.calls,
        std::vector<std::string>({"glClearColor(0, 0, 1, 1)", "glDepthMask(GL_TRUE)",
                                  "glClear(16640)", "glDepthMask(GL_FALSE)", "glDepthMask(GL_TRUE)",
                                  "glClear(256)", "glDepthMask(GL_FALSE)"}));
    // Back to the unblended state so depth writes stay on for the rest of the test.
    renderer.SetBlending(false, false, false);
  }
  EXPECT_EQ(renderer.CheckError(), 0u);
}

TEST_F(gl_renderer_f, ViewportsComeFromScreenFractions) {
  // At 800x600 the fractions (0.25, 0.5, 0.5, 0.25) give x = 0.25*800 = 200, y = 0.5*600 = 300,
  // width 0.5*800 = 400 and height 0.25*600 = 150, so the half sizes are 200 and 75.
  windowed_gl_renderer_c renderer(&window, 0, 16);
  renderer.SetSize(800, 600);
  renderer.SetViewportFraction(0.25f, 0.5f, 0.5f, 0.25f);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 200);
  EXPECT_EQ(viewport[1], 300);
  EXPECT_EQ(viewport[2], 400);
  EXPECT_EQ(viewport[3], 150);
  EXPECT_FLOAT_EQ(renderer.GetHalfViewportWidth(), 200.0f);
  EXPECT_FLOAT_EQ(renderer.GetHalfViewportHeight(), 75.0f);
}

TEST_F(gl_renderer_f, DumpInfoDescribesTheContext) {
  windowed_gl_renderer_c renderer(&window, 24, 16);
  std::ostringstream out;
  renderer.DumpInfo(out);
  std::string text = out.str();
  // rfind from position 0 can only match at the start, so this checks that the dump begins with
  // the vendor line.
  EXPECT_EQ(text.rfind("OpenGL Vendor: ", 0), 0u);
  EXPECT_NE(text.find("\nOpenGL Version: "), std::string::npos);
  std::ostringstream size;
  size << "\nMaximum Texture Size: " << renderer.GetMaxTextureSize() << 'x'
       << renderer.GetMaxTextureSize() << '\n';
  EXPECT_NE(text.find(size.str()), std::string::npos);
}

// The real context answers with a version string of our choosing.
const char *faked_version = nullptr;
// Answers GL_VERSION with faked_version and passes every other name to the real glGetString.
const GLubyte *FakeVersion(GLenum name) {
  if (name == GL_VERSION)
    return reinterpret_cast<const GLubyte *>(faked_version);
  return glGetString(name);
}

TEST_F(gl_renderer_f, VersionCheckRejects10AndAccepts11) {
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  // Version 1.0 must fail in both modes while 1.1 and later pass; "no error" is the result
  // expected when construction finishes.
  struct {
    const char *version;
    bool full_screen;
    const char *error;
  } cases[] = {
      {"1.0 Faked", false, "K7R_GL|OpenGL|OpenGL 1.1 or newer required!"},
      {"1.1 Faked", false, "no error"},
      {"3.3 Faked", false, "no error"},
      {"1.0 Faked", true, "K7R_GL|OpenGL|OpenGL 1.1 or newer required!"},
      {"1.1 Faked", true, "no error"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.version) + (c.full_screen ? ", full screen" : ", windowed"));
    faked_version = c.version;
    // The version check runs during construction, so the fake must be in place first.
    gl.GetString = FakeVersion;
    EXPECT_EQ(FatalErrorOf([&] {
                if (c.full_screen)
                  fullscreen_gl_renderer_c renderer(&window, desktop.w, desktop.h, 0, 16);
                else
                  windowed_gl_renderer_c renderer(&window, 24, 16);
              }),
              c.error);
    // Put back after each case so later cases and tests query the real driver.
    gl.GetString = SystemGLApi().GetString;
    // A failed set-up gives its context and the desktop mode back.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_FALSE(SDL_GetWindowFlags(window.GetSDLWindow()) & SDL_WINDOW_FULLSCREEN);
  }
}

TEST_F(gl_renderer_f, FullScreenSwitchesToAnOfferedModeAndRestoresTheDesktop) {
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  {
    // Desktop size with 0 colour bits and 16 depth bits.
    fullscreen_gl_renderer_c renderer(&window, desktop.w, desktop.h, 0, 16);
    EXPECT_EQ(renderer.GetWidth(), desktop.w);
    EXPECT_EQ(renderer.GetHeight(), desktop.h);
    // Without a requested depth the deepest colour is tried first.
    EXPECT_GE(renderer.GetColorBits(), 24);
    EXPECT_EQ(renderer.texture_packing, render_config_c::PACKING_BEST_QUALITY);
    EXPECT_TRUE(SDL_GetWindowFlags(window.GetSDLWindow()) & SDL_WINDOW_FULLSCREEN);
    renderer.ClearScreen(vec3_c(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(ReadPixel(GL_BACK, 1, 1), 0x00FF00u);
    renderer.EndFrame();
  }
  // Leaving the scope destroyed the renderer, which must leave full-screen mode and release its
  // context.
  EXPECT_FALSE(SDL_GetWindowFlags(window.GetSDLWindow()) & SDL_WINDOW_FULLSCREEN);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

TEST_F(gl_renderer_f, FullScreenFailsForModesTheDisplayLacks) {
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  struct {
    int32_t width, height, bits;
  } cases[] = {{desktop.w + 1, desktop.h, 0}, {desktop.w, desktop.h, 8}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                 std::to_string(c.bits));
    EXPECT_EQ(FatalErrorOf([&] {
                fullscreen_gl_renderer_c renderer(&window, c.width, c.height, c.bits, 16);
              }),
              "K7R_GL|(none)|OpenGL doesn't support this mode!");
    EXPECT_FALSE(SDL_GetWindowFlags(window.GetSDLWindow()) & SDL_WINDOW_FULLSCREEN);
  }
}

} // namespace
