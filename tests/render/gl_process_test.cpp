// The screen processes' drawing observed through the recorded OpenGL calls: the state each
// operation asks of the state cache, starting from the opposite of it, and the geometry it sends.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fake_textures.h"
#include "recorded_gl_renderer.h"
#include "scene/camera.h"
#include "scene/dots.h"
#include "scene/fog.h"
#include "scene/grid.h"
#include "scene/scene.h"

namespace {

using calls_t = std::vector<std::string>;

// Formats values the way the expected call strings write them: braces, comma and space between
// values, and the stream's default six significant digits, so 1.0f prints as 1 and 10 / 24 as
// 0.416667.
std::string Floats(std::initializer_list<float> values) {
  std::ostringstream out;
  out << '{';
  // Starts empty so that no separator comes before the first value.
  const char *separator = "";
  for (float value : values) {
    out << separator << value;
    separator = ", ";
  }
  out << '}';
  return out.str();
}

// Concatenates the parts in the given order, which is the order the renderer must issue them.
calls_t Join(std::initializer_list<calls_t> parts) {
  calls_t joined;
  for (const calls_t &part : parts)
    joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// A unit orthographic projection with identity model-view, so that corners at plus or minus 1 span
// the whole viewport.
const calls_t ortho = {"glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                       "glOrtho(-1, 1, -1, 1, -1, 1)", "glMatrixMode(GL_MODELVIEW)",
                       "glLoadIdentity()"};
// The disables a screen process sends when it leaves depth testing, fog and smoothing on. The
// points test shows that the three smoothing calls drop out when the quality flag asks for
// smoothing.
const calls_t no_depth_fog_smoothing = {"glDisable(GL_DEPTH_TEST)", "glDisable(GL_FOG)",
                                        "glDisable(GL_POINT_SMOOTH)", "glDisable(GL_LINE_SMOOTH)",
                                        "glDisable(GL_POLYGON_SMOOTH)"};
const calls_t filled = {"glPolygonMode(GL_FRONT_AND_BACK, GL_FILL)"};
// One quad over the whole viewport, from the top left corner round to the bottom left.
const calls_t screen_quad = {"glBegin(GL_QUADS)",        "glVertex3fv({-1, 1, 0})",
                             "glVertex3fv({1, 1, 0})",   "glVertex3fv({1, -1, 0})",
                             "glVertex3fv({-1, -1, 0})", "glEnd()"};

// The recorder's list of call strings is what every test compares. Take drains that list and
// Opposite empties it.
class gl_process_f : public ::testing::Test {
protected:
  // SetViewportFraction comes before Project, so the projection uses the half sizes of the whole
  // 640 x 480 screen. SetScene then hands the renderer this scene and camera.
  gl_process_f() : colour_texture("colour"), other_texture("other") {
    // Five units behind the origin, looking along +z through the whole 640 x 480 screen.
    camera.position.Set(0.0f, 0.0f, -5.0f);
    camera.Update();
    renderer.SetViewportFraction(0.0f, 0.0f, 1.0f, 1.0f);
    camera.Project(renderer.GetHalfViewportWidth(), renderer.GetHalfViewportHeight(),
                   renderer.GetPixelAspect());
    renderer.SetScene(&scene, &camera, nullptr);
  }

  // Puts every state the processes set the other way round (clipping as given), then forgets
  // the calls made so far.
  void Opposite(bool clipping) {
    // A perspective projection, so that a process wanting the orthographic one must send it again.
    renderer.SetPerspective(2.0f, 1.5f, 1.0f, 100.0f);
    renderer.SetView(mat34_c());
    renderer.SetClipping(clipping);
    renderer.SetDepthTest(true);
    // Fog parameters and fog enabled, so that every process which disables fog shows the call.
    renderer.SetFogParams(&fog);
    renderer.SetFog(true);
    renderer.SetSmoothing(true);
    renderer.SetWireframe(true);
    renderer.SetBlending(true, true, false);
    renderer.SetShading(true);
    // Binding the other texture forces each process to bind its own texture, or texture 0.
    renderer.SetTexture(&other_texture, true);
    renderer.SetTextureMatrix(mat44_c());
    // Clears the calls the setters just made, so that only the process's own calls are recorded.
    recorder.calls.clear();
  }
  // Swapping leaves the recorder empty, so each Take returns only the calls since the previous
  // one.
  calls_t Take() {
    calls_t taken;
    taken.swap(recorder.calls);
    return taken;
  }
  // A 2 x 1 grid over the plane z = 10 ahead, mapped along z so that the screen's corners get
  // the texture's: the rays through (x, y) meet it at (4.1667 x, 3.125 y, 10).
  std::unique_ptr<grid_c> Grid(const material_c &material, float fade) {
    texture_mapping_c mapping;
    // The screen's half extent at distance 1 is 320 / 768 across and 240 / 768 up, with 768 = 240
    // x 3.2. At z = 10 this gives a full size of 8.3333 x 6.25 world units, so the rays through
    // the corners land at plus or minus 4.1667 and 3.125.
    mapping.size.Set(2.0f * 10.0f * 320.0f / 768.0f, 2.0f * 10.0f * 240.0f / 768.0f, 1.0f);
    mapping.flags = texture_mapping_c::MAPPING_PLANAR | texture_mapping_c::MAPPING_AXIS_Z;
    // Moves the fixture's camera to the origin for the rest of the test, so the wall is exactly 10
    // units ahead. Update follows the move.
    camera.position.Set(0.0f, 0.0f, 0.0f);
    camera.Update();
    // The plane is given the normal (0, 0, 1) and -10, which is the wall z = 10 described above.
    return std::make_unique<grid_c>(
        "Wall", &scene, 2, 1,
        std::make_unique<plane_c>(vec3_c(0, 0, 1), -10.0f, "wall", material, mapping), fade);
  }

  gl_recorder_c recorder;
  recorded_gl_renderer_c renderer;
  scene_c scene{"scene"};
  camera_c camera{"camera"};
  fog_c fog;
  recorded_texture_c colour_texture, other_texture;
};

TEST_F(gl_process_f, FadesAndBlendsCoverTheViewportWithAQuad) {
  multiply_c fade("Fade", vec3_c(0.5f, 0.25f, 1.0f));
  blend_c flash("Flash", vec3_c(1.0f, 0.5f, 0.0f), 0.25f);
  struct {
    const char *name;
    process_c *process;
    calls_t calls;
  } cases[] = {
      {"multiply", &fade,
       Join({ortho,
             no_depth_fog_smoothing,
             filled,
             {"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)", "glBlendFunc(0, GL_SRC_COLOR)",
              "glShadeModel(GL_FLAT)", "glBindTexture(GL_TEXTURE_2D, 0)",
              "glColor4f(0.5, 0.25, 1, 1)"},
             screen_quad})},
      {"blend", &flash,
       Join({ortho,
             no_depth_fog_smoothing,
             filled,
             {"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)",
              "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)", "glShadeModel(GL_FLAT)",
              "glBindTexture(GL_TEXTURE_2D, 0)", "glColor4f(1, 0.5, 0, 0.25)"},
             screen_quad})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the opposite state, so every state call the process needs shows up.
    Opposite(false);
    c.process->Run(&renderer, &scene, &camera);
    EXPECT_EQ(Take(), c.calls);
    // Run again, the state is already there: only the colour and the quad go out.
    c.process->Run(&renderer, &scene, &camera);
    // The entry 7 from the end is the glColor4f call, because the screen quad fills the last six.
    EXPECT_EQ(Take(), Join({{c.calls[c.calls.size() - 7]}, screen_quad}));
  }
}

// After a fade, depth writes stay off and blending stays on. glClear leaves the depth buffer alone
// while the depth mask is off, so a clear must first turn depth writes back on.
TEST_F(gl_process_f, TheNextFrameClearsDepthAfterAFadeLeftDepthWritesOff) {
  multiply_c fade("Fade", vec3_c(0.5f, 0.5f, 0.5f));
  const calls_t depth_writes_on = {"glDepthMask(GL_TRUE)", "glDisable(GL_BLEND)"};
  fade.Run(&renderer, &scene, &camera);
  Take();
  renderer.ClearScreen(vec3_c(0.0f, 0.0f, 1.0f));
  // 16640 is GL_COLOR_BUFFER_BIT (16384) plus GL_DEPTH_BUFFER_BIT (256).
  EXPECT_EQ(Take(), Join({depth_writes_on, {"glClearColor(0, 0, 1, 1)", "glClear(16640)"}}));
  fade.Run(&renderer, &scene, &camera);
  Take();
  renderer.ClearDepth();
  EXPECT_EQ(Take(), Join({depth_writes_on, {"glClear(256)"}}));
  // With depth writes on already, a clear is only the clear.
  renderer.ClearDepth();
  EXPECT_EQ(Take(), calls_t({"glClear(256)"}));
}

TEST_F(gl_process_f, PointsAreDrawnInWorldSpaceThroughTheCamera) {
  starball_c::generator_c generator;
  starball_c stars("Stars", 2, vec3_c(0, 0, 20), 5.0f, vec3_c(1, 1, 1), vec3_c(0, 0, 1), generator);
  // The expected strings take the points' colours and positions from the generator's output, so
  // the test checks their order and format rather than their values.
  const dots_c::point_c *points = stars.GetPoints();
  auto vector = [](const vec3_c &v) { return Floats({v.x, v.y, v.z}); };
  const calls_t geometry = {"glBegin(GL_POINTS)",
                            "glColor3fv(" + vector(points[0].color) + ")",
                            "glVertex3fv(" + vector(points[0].position) + ")",
                            "glColor3fv(" + vector(points[1].color) + ")",
                            "glVertex3fv(" + vector(points[1].position) + ")",
                            "glEnd()"};
  // The projection of the camera (320 / (240 x 3.2) and 1 / 3.2) from 1 to 1000000; its view,
  // scaled back and turned to OpenGL's -z, moves the world 5 units away.
  const calls_t projection_view = {
      "glMatrixMode(GL_PROJECTION)",
      "glLoadIdentity()",
      "glFrustum(-0.416667, 0.416667, -0.3125, 0.3125, 1, 1e+06)",
      "glMatrixMode(GL_MODELVIEW)",
      "glLoadMatrixf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -5, 1})",
      "glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_DONT_CARE)"};
  const calls_t opaque_flat_untextured = {"glDepthMask(GL_TRUE)", "glDisable(GL_BLEND)",
                                          "glShadeModel(GL_FLAT)",
                                          "glBindTexture(GL_TEXTURE_2D, 0)"};

  Opposite(false);
  stars.Run(&renderer, &scene, &camera);
  EXPECT_EQ(Take(),
            Join({projection_view, no_depth_fog_smoothing, opaque_flat_untextured, geometry}));

  // Smoothing follows the quality flag.
  renderer.quality_flags |= render_config_c::QUALITY_SMOOTHING;
  Opposite(false);
  stars.Run(&renderer, &scene, &camera);
  EXPECT_EQ(Take(), Join({projection_view,
                          {"glDisable(GL_DEPTH_TEST)", "glDisable(GL_FOG)"},
                          opaque_flat_untextured,
                          geometry}));
}

// Every case must return before it touches any state, not even a state change.
TEST_F(gl_process_f, NothingToDrawIssuesNoCall) {
  dots_c none("None", 0);
  starball_c::generator_c generator;
  starball_c stars("Stars", 10, vec3_c(), 1.0f, vec3_c(1, 1, 1), vec3_c(1, 1, 1), generator);
  material_c untextured;
  std::unique_ptr<grid_c> grid = Grid(untextured, 0.0f);
  material_c textured;
  textured.color_map.reset(new fake_map_c(&colour_texture));
  std::unique_ptr<grid_c> textured_grid = Grid(textured, 0.0f);
  struct {
    const char *name;
    process_c *process;
    camera_c *camera;
  } cases[] = {
      {"dots without points", &none, &camera},
      {"dots without a camera", &stars, nullptr},
      {"grid without a colour map", grid.get(), &camera},
      {"grid without a camera", textured_grid.get(), nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Clipping on here and off in the points test; both times Opposite leaves a state that the
    // process would have to change.
    Opposite(true);
    c.process->Run(&renderer, &scene, c.camera);
    EXPECT_EQ(Take(), calls_t());
  }
}

TEST_F(gl_process_f, GridCellsAreTexturedOnTheScreen) {
  // GL_FASTEST here against GL_DONT_CARE in the points test: starting from Opposite(true), the
  // grid turns clipping off.
  const calls_t before_blending = Join({ortho,
                                        {"glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_FASTEST)"},
                                        no_depth_fog_smoothing,
                                        filled});
  const calls_t texture_matrix = {"glMatrixMode(GL_TEXTURE)", "glLoadIdentity()"};
  struct {
    const char *name;
    float transparency;
    int32_t flags;
    float fade;
    calls_t state;
  } cases[] = {
      // The decal environment shows the texture as it is; the colour gives only the alpha.
      {"opaque", 0.0f, 0, 0.0f,
       Join({{"glDepthMask(GL_TRUE)", "glDisable(GL_BLEND)", "glShadeModel(GL_FLAT)"},
             texture_matrix,
             {"bind colour", "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)",
              "glColor4f(0.00392157, 0.00392157, 0.00392157, 1)"}})},
      {"additive", 0.0f, material_c::MATERIAL_ADDITIVE, 0.0f,
       Join({{"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)", "glBlendFunc(1, 1)",
              "glShadeModel(GL_FLAT)"},
             texture_matrix,
             {"bind colour", "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)",
              "glColor4f(0.00392157, 0.00392157, 0.00392157, 1)"}})},
      {"additive, transparent", 0.5f, material_c::MATERIAL_ADDITIVE, 0.0f,
       Join({{"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_ALPHA, 1)",
              "glShadeModel(GL_FLAT)"},
             texture_matrix,
             {"bind colour", "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)",
              "glColor4f(0.00392157, 0.00392157, 0.00392157, 0.5)"}})},
      // Faded: smooth shading (already on) and the vertices' brightness through modulation.
      {"faded, transparent", 0.25f, 0, 10.0f,
       Join({{"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)",
              "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)"},
             texture_matrix,
             {"bind colour", "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)"}})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    material_c material;
    material.transparency = c.transparency;
    material.flags = c.flags;
    material.color_map.reset(new fake_map_c(&colour_texture));
    std::unique_ptr<grid_c> grid = Grid(material, c.fade);
    Opposite(true);
    // Multiplying blending differs from every case's blend mode, so each case's blend calls are
    // sent.
    renderer.SetBlending(false, false, true); // multiplying, which no grid does
    // Clears the calls just recorded by SetBlending after Opposite.
    recorder.calls.clear();
    grid->Run(&renderer, &scene, &camera);

    // Cell by cell, the corners top left, top right, bottom right, bottom left.
    const char *screen[2][4] = {{"{-1, 1}", "{0, 1}", "{0, -1}", "{-1, -1}"},
                                {"{0, 1}", "{1, 1}", "{1, -1}", "{0, -1}"}};
    calls_t geometry = {"glBegin(GL_QUADS)"};
    for (int cell = 0; cell < 2; cell++)
      for (int k = 0; k < 4; k++) {
        const grid_c::vertex_c &corner = grid->GetRectangles()[cell].corners[k];
        // A faded grid gives each vertex its brightness as the colour, with alpha 1 -
        // transparency; for 0.25 that is 0.75.
        if (c.fade != 0.0f) {
          const float b = corner.point->brightness;
          // substr(1) drops the opening brace and the next line turns the closing brace into a
          // bracket, so {0.9, 0.9, 0.9, 0.75} becomes glColor4f(0.9, 0.9, 0.9, 0.75).
          geometry.push_back("glColor4f(" + Floats({b, b, b, 0.75f}).substr(1));
          geometry.back().back() = ')';
        }
        // The coordinates are read from the grid itself. Their values are checked after the
        // comparison.
        geometry.push_back("glTexCoord2fv(" + Floats({corner.coords.u, corner.coords.v}) + ")");
        geometry.push_back(std::string("glVertex2fv(") + screen[cell][k] + ")");
      }
    geometry.push_back("glEnd()");
    EXPECT_EQ(Take(), Join({before_blending, c.state, geometry}));
    // The wall's corners are the texture's: (0, 0) at the top left, (1, 1) at the bottom right.
    const grid_c::vertex_c *corners = grid->GetRectangles()[0].corners;
    EXPECT_NEAR(corners[0].coords.u, 0.0f, 1e-6f);
    EXPECT_NEAR(corners[0].coords.v, 0.0f, 1e-6f);
    // Corner 2 is the bottom right of the left cell, which covers half the texture across, hence u
    // = 0.5.
    EXPECT_NEAR(corners[2].coords.u, 0.5f, 1e-6f);
    EXPECT_NEAR(corners[2].coords.v, 1.0f, 1e-6f);
    if (c.fade != 0.0f) {
      // 10 over the distance of the wall's top left corner, (-4.1667, 3.125, 10).
      EXPECT_NEAR(corners[0].point->brightness, 10.0f / 11.27505f, 1e-4f);
    }
  }
}

} // namespace
