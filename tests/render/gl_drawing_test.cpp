// Mesh and sprite drawing observed through the recorded OpenGL calls: the passes a material
// gets, the state each pass sets and the vertex routine it sends through.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_textures.h"
#include "recorded_gl_renderer.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "scene/sprite.h"

namespace {

using calls_t = std::vector<std::string>;

// The lit colours of the test meshes, each recognisable in the recorded colour calls.
const vec3_c FACE_DIFFUSE(0.1f, 0.2f, 0.3f), FACE_SPECULAR(0.4f, 0.5f, 0.6f);
// The point colours differ from the face colours in every component, so a recorded colour names
// its source. The specular pair become "HF" and "HS" in the highlight passes.
const vec3_c POINT_DIFFUSE(0.7f, 0.7f, 0.7f), POINT_SPECULAR(0.8f, 0.8f, 0.9f);

// The recorded colour "r, g, b" as the source it came from.
std::string ColorSource(const std::string &rgb) {
  // Keys are the numbers as the recorder prints them. Any other colour, such as one derived from
  // the material, maps to "?".
  static const std::map<std::string, std::string> sources = {
      {"0.1, 0.2, 0.3", "F"},
      {"0.4, 0.5, 0.6", "HF"},
      {"0.7, 0.7, 0.7", "P"},
      {"0.8, 0.8, 0.9", "HS"},
  };
  auto found = sources.find(rgb);
  return found == sources.end() ? "?" : found->second;
}

// One call between glBegin and glEnd as a token: V vertex, T texture coordinate, N normal as
// texture coordinate, and the colour's source (with A when it carries alpha).
std::string Token(const std::string &call) {
  // rfind with position 0 can only match at the start, so it is a prefix test.
  auto starts = [&](const char *prefix) { return call.rfind(prefix, 0) == 0; };
  if (starts("glVertex3fv"))
    return "V";
  if (starts("glTexCoord2f"))
    return "T";
  if (starts("glTexCoord3fv"))
    return "N";
  // "glColor3fv({" is 12 characters and the call ends in "})", so the substring keeps only "r, g,
  // b". For example, "glColor3fv({0.1, 0.2, 0.3})" gives "0.1, 0.2, 0.3", which is "F".
  if (starts("glColor3fv({"))
    return ColorSource(call.substr(12, call.size() - 14));
  // "glColor4f(" is 10 characters, and cutting at the last ", " drops the alpha. For example,
  // "glColor4f(0.1, 0.2, 0.3, 0.5)" gives "0.1, 0.2, 0.3", whose token is "FA".
  if (starts("glColor4f("))
    return ColorSource(call.substr(10, call.rfind(", ") - 10)) + "A";
  // Any other call is kept whole in parentheses, so the routine reports "unknown: ..." and the
  // failure shows the stray call.
  return "(" + call + ")";
}

// The vertex routine whose first primitive sent these tokens.
std::string Routine(const std::string &tokens) {
  // Keys hold only the first primitive's tokens: three vertices for the T- names and two for the
  // L- names, as Batches cuts them. For example, a smooth textured pass sending "P T V P T V P T
  // V" is T-PT.
  static const std::map<std::string, std::string> routines = {
      {"", "nothing"},
      {"V V V", "T-0"},
      {"F V V V", "T-F"},
      {"FA V V V", "T-FA"},
      {"P V P V P V", "T-P"},
      {"PA V PA V PA V", "T-PA"},
      {"T V T V T V", "T-T"},
      {"F T V T V T V", "T-FT"},
      {"FA T V T V T V", "T-FTA"},
      {"P T V P T V P T V", "T-PT"},
      {"PA T V PA T V PA T V", "T-PTA"},
      {"N V N V N V", "T-N"},
      {"HF V V V", "T-HF"},
      {"HS V HS V HS V", "T-HS"},
      {"V V", "L-0"},
      {"F V V", "L-F"},
      {"FA V V", "L-FA"},
      {"P V P V", "L-P"},
      {"PA V PA V", "L-PA"},
  };
  auto found = routines.find(tokens);
  return found == routines.end() ? "unknown: " + tokens : found->second;
}

// Follows the recorded calls as OpenGL would and describes every batch by the state it was drawn
// with and its routine: "<texture>[/<environment>] <blending>[ wire] <shading>[ colour <r, g, b,
// a>]: <routine>". The colour is the one set since the previous batch, if any.
std::vector<std::string> Batches(const calls_t &calls, int corners_per_primitive = 3) {
  std::vector<std::string> batches;
  // These starting values match what ResetState sets. Environment and colour start empty until a
  // call sets them.
  std::string texture = "none", environment, blending = "opaque", shading = "flat", colour;
  bool wire = false;
  for (size_t i = 0; i < calls.size(); i++) {
    const std::string &call = calls[i];
    // recorded_texture_c logs its binding as "bind <name>", so each batch is labelled with the
    // name of the fake texture.
    if (call.rfind("bind ", 0) == 0)
      texture = call.substr(5);
    else if (call == "glBindTexture(GL_TEXTURE_2D, 0)")
      texture = "none";
    else if (call == "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)")
      environment = "modulate";
    else if (call == "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)")
      environment = "decal";
    else if (call == "glDisable(GL_BLEND)")
      blending = "opaque";
    else if (call == "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)")
      blending = "alpha";
    else if (call == "glBlendFunc(1, 1)")
      blending = "additive";
    else if (call == "glBlendFunc(GL_SRC_ALPHA, 1)")
      blending = "additive-alpha";
    else if (call == "glShadeModel(GL_SMOOTH)")
      shading = "smooth";
    else if (call == "glShadeModel(GL_FLAT)")
      shading = "flat";
    else if (call == "glPolygonMode(GL_FRONT_AND_BACK, GL_LINE)")
      wire = true;
    else if (call == "glPolygonMode(GL_FRONT_AND_BACK, GL_FILL)")
      wire = false;
    else if (call.rfind("glColor4f(", 0) == 0)
      colour = call.substr(10, call.size() - 11);
    else if (call.rfind("glBegin(", 0) == 0) {
      std::string tokens;
      int vertices = 0;
      // Consumes every call up to glEnd, so the outer loop resumes after the batch. Colour calls
      // inside a batch never count as state.
      for (i++; i < calls.size() && calls[i] != "glEnd()"; i++) {
        // Tokens stop once corners_per_primitive vertices are in. For example, "F V V V F V V V"
        // gives "F V V V", so one routine describes the whole batch.
        if (vertices < corners_per_primitive)
          tokens += (tokens.empty() ? "" : " ") + Token(calls[i]);
        vertices += calls[i].rfind("glVertex3fv", 0) == 0;
      }
      std::string batch = texture;
      // The environment is shown only with a texture bound, since it changes nothing without one.
      if (texture != "none")
        batch += "/" + environment;
      batch += " " + blending + (wire ? " wire " : " ") + shading;
      if (!colour.empty())
        batch += " colour " + colour;
      batches.push_back(batch + ": " + Routine(tokens));
      // Cleared after each batch, so a glColor4f is reported only on the batch that follows it.
      colour.clear();
    }
  }
  return batches;
}

// The number of vertices sent in each batch.
std::vector<int> VerticesPerBatch(const calls_t &calls) {
  std::vector<int> counts;
  for (const std::string &call : calls) {
    if (call.rfind("glBegin(", 0) == 0)
      counts.push_back(0);
    else if (call.rfind("glVertex3fv", 0) == 0)
      counts.back()++;
  }
  return counts;
}

class gl_drawing_f : public ::testing::Test {
protected:
  gl_drawing_f()
      : colour_texture("colour"), alpha_texture("alpha colour", true), specular_texture("specular"),
        reflection_texture("reflection") {
    // Member order puts the scene and camera before the textures and mesh. The renderer keeps
    // pointers to both, which live as long as the fixture.
    camera.Update();
    renderer.SetScene(&scene, &camera, nullptr);
  }

  // A lit quad of two triangles over four points, every triangle in the front list, carrying
  // the recognisable lit colours.
  mesh_c &Quad(const material_c &material, float dissolve = 0.0f, bool lit = true) {
    // Each call replaces the previous mesh, so element and any reference from an earlier Quad call
    // point into a freed mesh afterwards.
    mesh = std::make_unique<mesh_c>("quad");
    mesh->dissolve = dissolve;
    // Clearing ITEM_LIT gives the unlit cases, drawn from the material colour or its luminosity.
    if (!lit)
      mesh->item_flags &= ~object_c::ITEM_LIT;
    mesh->AllocatePoints(4);
    for (int32_t i = 0; i < 4; i++) {
      mesh_c::point_c &point = mesh->points[i];
      // Point i sits at x = i & 1, y = i >> 1 in the z = 0 plane: 0 (0,0), 1 (1,0), 2 (0,1), 3
      // (1,1).
      point.position.Set(float(i & 1), float(i >> 1), 0.0f);
      point.lit.diffuse = POINT_DIFFUSE;
      point.lit.specular = POINT_SPECULAR;
    }
    element = new mesh_c::tri_mesh_c("surface", material);
    mesh->elements.Append(element);
    element->first_point = mesh->points.get();
    element->point_count = 4;
    element->AllocateTriangles(2);
    // u and v equal the corner's x and y. Both triangles wind the same way: for 0, 2, 1 the edges
    // (0,1,0) and (1,0,0) cross to (0,0,-1), which is the -z normal the reflection test expects.
    const int corners[2][3] = {{0, 2, 1}, {1, 2, 3}};
    for (int32_t t = 0; t < 2; t++) {
      mesh_c::triangle_c &triangle = element->triangles[t];
      for (int c = 0; c < 3; c++) {
        triangle.corners[c].point = &mesh->points[corners[t][c]];
        triangle.corners[c].u = float(corners[t][c] & 1);
        triangle.corners[c].v = float(corners[t][c] >> 1);
      }
    }
    element->ComputeNormals();
    mesh->Finish();
    // The lit colours are written after ComputeNormals and Finish, and the front list is filled by
    // hand. Drawing therefore sees exactly these colours and both triangles.
    for (int32_t t = 0; t < 2; t++) {
      element->triangles[t].lit.diffuse = FACE_DIFFUSE;
      element->triangles[t].lit.specular = FACE_SPECULAR;
      element->front[element->front_count++] = &element->triangles[t];
    }
    mesh->clip_flags = boundvolume_c::CLIP_INSIDE;
    return *mesh;
  }
  light_c &Light(const char *name, float intensity, const vec3_c &effective_color) {
    light_c *light = new light_c(name);
    light->intensity = intensity;
    light->effective_color = effective_color;
    scene.lights.Append(light);
    return *light;
  }
  // Brings the states that Batches follows to where it starts (no texture, no blending, flat
  // shading) and forgets the calls made so far.
  void ResetState() {
    // DrawQuad calls this after BeginObject, so BeginObject's own calls are discarded along with
    // everything else.
    renderer.ApplyNoTexture();
    renderer.ApplyBlending(false, false, false);
    renderer.ApplyShading(false);
    recorder.calls.clear();
  }
  // Draws the quad's front list and returns the calls it made.
  calls_t DrawQuad() {
    renderer.BeginObject(mesh.get());
    ResetState();
    renderer.DrawTriangles(element->front.get(), element->front_count, element->material);
    return Take();
  }
  // The swap leaves the recorder empty, so the next Take returns only calls made after this one.
  calls_t Take() {
    calls_t taken;
    taken.swap(recorder.calls);
    return taken;
  }
  material_c Material(float diffusion, float specularity, int32_t flags = 0) {
    material_c material;
    // With the tests' luminosity of 0.25, this colour becomes (0.125, 0.0625, 0.25): for example,
    // 0.5 × 0.25 = 0.125.
    material.color.Set(0.5f, 0.25f, 1.0f);
    material.diffusion = diffusion;
    material.specularity = specularity;
    material.flags = flags;
    return material;
  }
  // The map only borrows the fixture's texture, which lives as long as the fixture, as fake_map_c
  // requires.
  static void Give(std::unique_ptr<map_c> &map, recorded_texture_c &texture) {
    map.reset(new fake_map_c(&texture));
  }

  // Declared before the renderer, so it is built first and destroyed last.
  gl_recorder_c recorder;
  recorded_gl_renderer_c renderer;
  scene_c scene{"scene"};
  camera_c camera{"camera"};
  recorded_texture_c colour_texture, alpha_texture, specular_texture, reflection_texture;
  std::unique_ptr<mesh_c> mesh;
  mesh_c::tri_mesh_c *element = nullptr;
};

TEST_F(gl_drawing_f, BeginObjectSetsViewClippingDepthAndFog) {
  mesh_c &quad = Quad(material_c());
  quad.object_to_clip.SetTranslation(vec3_c(1.0f, 2.0f, 3.0f));
  // The translation (1, 2, 3) is loaded as (1, 2, -3), and the third column's -1 turns z around.
  const calls_t view = {"glMatrixMode(GL_MODELVIEW)",
                        "glLoadMatrixf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1, 2, -3, 1})"};
  // Clipping starts on and depth testing off; fog parameters exist, so fog reaches OpenGL.
  struct {
    const char *what;
    int32_t clip_flags;
    uint16_t item_flags;
    calls_t state;
  } cases[] = {
      {"inside every plane, fogged",
       0x7F,
       object_c::ITEM_FOG,
       {"glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_FASTEST)", "glEnable(GL_DEPTH_TEST)",
        "glEnable(GL_FOG)"}},
      {"crossing the left plane",
       0x7D,
       object_c::ITEM_LIT,
       {"glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_DONT_CARE)", "glDisable(GL_FOG)"}},
      {"inside every plane", 0x3F, 0, {"glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_FASTEST)"}},
  };
  fog_c fog;
  renderer.SetFogParams(&fog);
  // The cases run in order on one renderer, and each expects only the state that differs from the
  // previous case. The third sends no fog call because the second has already disabled fog.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    quad.clip_flags = c.clip_flags;
    quad.item_flags = c.item_flags;
    // Drops earlier calls, so only BeginObject's are compared.
    Take();
    renderer.BeginObject(&quad);
    calls_t expected = view;
    expected.insert(expected.end(), c.state.begin(), c.state.end());
    EXPECT_EQ(Take(), expected);
  }
}

TEST_F(gl_drawing_f, SpecularProjectionsAreMadeOnlyWithSpecularMapsOn) {
  Quad(material_c());
  light_c &light = Light("key", 1.0f, vec3_c(1.0f, 1.0f, 1.0f));
  light.position.Set(0.0f, 10.0f, -10.0f);
  light.flags = light_c::LIGHT_POINT;
  light.Update(nullptr);
  const mat34_c identity;
  renderer.quality_flags &= ~render_config_c::QUALITY_SPECULAR_MAPS;
  renderer.BeginObject(mesh.get());
  // memcmp compares the matrices bit for bit: with specular maps off, BeginObject leaves the
  // projection at identity.
  EXPECT_EQ(std::memcmp(light.specular_projection.m, identity.m, sizeof identity.m), 0);
  renderer.quality_flags |= render_config_c::QUALITY_SPECULAR_MAPS;
  renderer.BeginObject(mesh.get());
  EXPECT_NE(std::memcmp(light.specular_projection.m, identity.m, sizeof identity.m), 0);
}

TEST_F(gl_drawing_f, PassesFollowTheMaterialTheLightingAndTheQuality) {
  const int32_t SMOOTH = material_c::MATERIAL_SMOOTHING;
  const uint8_t SPECULAR_MAPS = render_config_c::QUALITY_SPECULAR_MAPS;
  // Effective colour × specularity 0.5 decides each light's specular pass. Dark and black add
  // nothing and get no pass. Grey gives 0.25, drawn modulated with that colour. White gives
  // exactly 1, drawn as decal with no colour.
  Light("dark", 0.0f, vec3_c(1.0f, 1.0f, 1.0f));
  Light("grey", 0.5f, vec3_c(0.5f, 0.5f, 0.5f));
  Light("black", 1.0f, vec3_c(0.0f, 0.0f, 0.0f));
  Light("white", 2.0f, vec3_c(2.0f, 2.0f, 2.0f));
  struct {
    const char *what;
    material_c material;
    bool colour_map, specular_map, reflection_map, lit;
    uint8_t quality;
    std::vector<std::string> batches;
  } cases[] = {
      {"textured, smooth, specular: highlight pass from the points",
       Material(1.0f, 0.5f, SMOOTH),
       true,
       false,
       false,
       true,
       SPECULAR_MAPS,
       {"colour/modulate opaque smooth: T-PT", "none additive smooth: T-HS"}},
      {"textured, flat, specular: highlight pass from the faces",
       Material(1.0f, 0.5f),
       true,
       false,
       false,
       true,
       SPECULAR_MAPS,
       {"colour/modulate opaque flat: T-FT", "none additive flat: T-HF"}},
      {"textured, specular map: one pass per light that adds light, then the reflection",
       Material(1.0f, 0.5f, SMOOTH),
       true,
       true,
       true,
       true,
       SPECULAR_MAPS,
       {"colour/modulate opaque smooth: T-PT",
        "specular/modulate additive flat colour 0.25, 0.25, 0.25, 1: T-N",
        "specular/decal additive flat: T-N", "reflection/decal additive flat: T-N"}},
      {"textured, specular map, specular maps off: the highlight pass instead",
       Material(1.0f, 0.5f, SMOOTH),
       true,
       true,
       false,
       true,
       0,
       {"colour/modulate opaque smooth: T-PT", "none additive smooth: T-HS"}},
      {"untextured, specular map",
       Material(1.0f, 0.5f, SMOOTH),
       false,
       true,
       false,
       true,
       SPECULAR_MAPS,
       {"none opaque smooth: T-P",
        "specular/modulate additive flat colour 0.25, 0.25, 0.25, 1: T-N",
        "specular/decal additive flat: T-N"}},
      {"untextured, specular map, specular maps off: no extra pass",
       Material(1.0f, 0.5f, SMOOTH),
       false,
       true,
       false,
       true,
       0,
       {"none opaque smooth: T-P"}},
      {"untextured, specular: the highlight is in the lit colours",
       Material(1.0f, 0.5f),
       false,
       false,
       false,
       true,
       SPECULAR_MAPS,
       {"none opaque flat: T-F"}},
      {"untextured, reflection",
       Material(0.0f, 0.0f),
       false,
       false,
       true,
       true,
       SPECULAR_MAPS,
       {"none opaque flat colour 0.125, 0.0625, 0.25, 1: T-0",
        "reflection/decal additive flat: T-N"}},
      {"textured, unlit: luminosity",
       Material(1.0f, 0.5f),
       true,
       false,
       false,
       false,
       SPECULAR_MAPS,
       {"colour/decal opaque flat colour 0.25, 0.25, 0.25, 1: T-T"}},
      {"untextured, unlit: the material colour",
       Material(1.0f, 0.5f),
       false,
       false,
       false,
       false,
       SPECULAR_MAPS,
       {"none opaque flat colour 0.5, 0.25, 1, 1: T-0"}},
      {"untextured, lit without coefficients: colour times luminosity",
       Material(0.0f, 0.0f),
       false,
       false,
       false,
       true,
       SPECULAR_MAPS,
       {"none opaque flat colour 0.125, 0.0625, 0.25, "
        "1: T-0"}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    // With luminosity 0.25, the unlit textured pass is decal under grey 0.25. Reflection is
    // exactly 1, so the reflection pass is decal.
    c.material.luminosity = 0.25f;
    c.material.reflection = 1.0f;
    if (c.colour_map)
      Give(c.material.color_map, colour_texture);
    if (c.specular_map)
      Give(c.material.specular_map, specular_texture);
    if (c.reflection_map)
      Give(c.material.reflection_map, reflection_texture);
    // Assignment replaces every quality flag, so 0 turns off all options, not just specular maps.
    renderer.quality_flags = c.quality;
    Quad(c.material, 0.0f, c.lit);
    EXPECT_EQ(Batches(DrawQuad()), c.batches);
    // Every batch starts again from the first light.
    EXPECT_EQ(Batches(DrawQuad()), c.batches);
  }
}

TEST_F(gl_drawing_f, SpecularMapColourIsTheLightsTimesTheSpecularityAndTheHighlightColour) {
  // Traced with specularity 0.5: (1, 0.5, 0.25) × 0.5 = (0.5, 0.25, 0.125). A dissolve of 0.5
  // halves that while alpha stays 1. Colour highlights multiply by the material colour, giving
  // (0.25, 0.0625, 0.125).
  Light("warm", 1.0f, vec3_c(1.0f, 0.5f, 0.25f));
  struct {
    const char *what;
    float dissolve;
    int32_t flags;
    std::string batch;
  } cases[] = {
      {"plain", 0.0f, 0, "specular/modulate additive flat colour 0.5, 0.25, 0.125, 1: T-N"},
      {"dissolving", 0.5f, 0, "specular/modulate additive flat colour 0.25, 0.125, 0.0625, 1: T-N"},
      // The material colour (0.5, 0.25, 1) tints the highlight.
      {"colour highlights", 0.0f, material_c::MATERIAL_COLOR_HIGHLIGHTS,
       "specular/modulate additive flat colour 0.25, 0.0625, 0.125, 1: T-N"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    material_c material = Material(1.0f, 0.5f, c.flags);
    Give(material.specular_map, specular_texture);
    Quad(material, c.dissolve);
    std::vector<std::string> batches = Batches(DrawQuad());
    // The batches are the colour pass, then one specular pass for the single light.
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1], c.batch);
  }
}

TEST_F(gl_drawing_f, ReflectionPassLooksUpTheViewNormalsInTheMap) {
  struct {
    float reflection, dissolve;
    calls_t state;
  } cases[] = {
      // Exactly 1: the map replaces the colour, none is set.
      {1.0f, 0.0f, {"bind reflection", "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)"}},
      // Otherwise the map is modulated by a grey of the strength.
      {0.5f,
       0.0f,
       {"bind reflection", "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)",
        "glColor4f(0.5, 0.5, 0.5, 1)"}},
      {1.0f,
       0.5f,
       {"bind reflection", "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)",
        "glColor4f(0.5, 0.5, 0.5, 1)"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.reflection << " " << c.dissolve);
    material_c material = Material(0.0f, 0.0f);
    material.reflection = c.reflection;
    Give(material.reflection_map, reflection_texture);
    mesh_c &quad = Quad(material, c.dissolve);
    // The view rotation comes first, then the scale and the shift into the map.
    quad.object_to_view.SetScale(vec3_c(2.0f, 3.0f, 4.0f));
    calls_t calls = DrawQuad();
    // The pass stops writing depth and adds onto the frame before binding the map.
    calls_t expected = {"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)", "glBlendFunc(1, 1)"};
    expected.insert(expected.end(), c.state.begin(), c.state.end());
    expected.insert(expected.end(),
                    {"glMatrixMode(GL_TEXTURE)",
                     "glLoadMatrixf({1, 0, 0, 0, 0, -1.5, 0, 0, 0, 0, 0, 0, 0.5, 0.5, 0, 1})",
                     "glBegin(GL_TRIANGLES)"});
    // std::search needs the whole run to be contiguous. pass[expected.size()] is the first call
    // after glBegin.
    auto pass = std::search(calls.begin(), calls.end(), expected.begin(), expected.end());
    ASSERT_TRUE(pass != calls.end()) << testing::PrintToString(calls);
    // The normals of the flat quad face -z.
    EXPECT_EQ(pass[expected.size()], "glTexCoord3fv({0, 0, -1})");
  }
  // Nothing to reflect: no pass.
  material_c material = Material(0.0f, 0.0f);
  Give(material.reflection_map, reflection_texture);
  Quad(material, 0.0f);
  // Only the colour pass remains, with no reflection pass.
  EXPECT_EQ(Batches(DrawQuad()), std::vector<std::string>({"none opaque flat colour 0, 0, 0, 1: "
                                                           "T-0"}));
}

TEST_F(gl_drawing_f, DissolvingMeshBlendsWithoutWritingDepthAndSendsAlpha) {
  struct {
    const char *what;
    int32_t flags;
    bool colour_map;
    std::string batch;
  } cases[] = {
      {"smooth", material_c::MATERIAL_SMOOTHING, false, "none alpha smooth: T-PA"},
      {"flat", 0, false, "none alpha flat: T-FA"},
      {"textured smooth", material_c::MATERIAL_SMOOTHING, true,
       "colour/modulate alpha smooth: T-PTA"},
      {"textured flat", 0, true, "colour/modulate alpha flat: T-FTA"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    material_c material = Material(1.0f, 0.0f, c.flags);
    if (c.colour_map)
      Give(material.color_map, colour_texture);
    Quad(material, 0.5f);
    calls_t calls = DrawQuad();
    EXPECT_EQ(Batches(calls), std::vector<std::string>({c.batch}));
    const calls_t blending = {"glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)",
                              "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)"};
    EXPECT_TRUE(std::search(calls.begin(), calls.end(), blending.begin(), blending.end()) !=
                calls.end());
    // The 0.5 as the last argument is the alpha, 1 − dissolve.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string &call) {
      return call.rfind("glColor4f(", 0) == 0 && call.find(", 0.5)") != std::string::npos;
    }));
  }
  // A transparent material on a solid mesh sends its own alpha the same way.
  material_c material = Material(1.0f, 0.0f);
  // Alpha is 1 − 0.75 = 0.25. The flat routine sends the face colour once per triangle, hence two
  // calls.
  material.transparency = 0.75f;
  Quad(material);
  calls_t calls = DrawQuad();
  EXPECT_EQ(Batches(calls), std::vector<std::string>({"none alpha flat: T-FA"}));
  EXPECT_TRUE(std::count(calls.begin(), calls.end(), "glColor4f(0.1, 0.2, 0.3, 0.25)") == 2);
}

TEST_F(gl_drawing_f, OutlineMaterialDrawsWireframeOfItsLineThickness) {
  material_c material = Material(1.0f, 0.0f, material_c::MATERIAL_OUTLINE);
  material.line_thickness = 3.0f;
  Quad(material);
  calls_t calls = DrawQuad();
  // Polygon mode and line width are the first calls after ResetState.
  EXPECT_EQ(calls_t(calls.begin(), calls.begin() + 2),
            calls_t({"glPolygonMode(GL_FRONT_AND_BACK, GL_LINE)", "glLineWidth(3)"}));
  EXPECT_EQ(Batches(calls), std::vector<std::string>({"none opaque wire flat: T-F"}));
  // The next solid material fills again.
  Quad(Material(1.0f, 0.0f));
  calls = DrawQuad();
  // The solid material puts both back, with line width 1.
  EXPECT_EQ(calls_t(calls.begin(), calls.begin() + 2),
            calls_t({"glPolygonMode(GL_FRONT_AND_BACK, GL_FILL)", "glLineWidth(1)"}));
}

TEST_F(gl_drawing_f, HighlightPassesSkipTrianglesWithoutHighlight) {
  for (int32_t flags : {0, int32_t(material_c::MATERIAL_SMOOTHING)}) {
    SCOPED_TRACE(flags);
    material_c material = Material(1.0f, 0.5f, flags);
    Give(material.color_map, colour_texture);
    Quad(material);
    // The first triangle has no highlight on its face nor at any of its corners; the second
    // shares two corners with it but has one corner of its own.
    element->triangles[0].lit.specular.Set(-0.0f, 0.0f, 0.0f);
    for (const mesh_c::vertex_c &corner : element->triangles[0].corners)
      corner.point->lit.specular.Set(0.0f, 0.0f, 0.0f);
    calls_t calls = DrawQuad();
    EXPECT_EQ(VerticesPerBatch(calls), std::vector<int>({6, 3}));
  }
}

TEST_F(gl_drawing_f, LinesSendLitColoursOrTheMaterialColour) {
  struct {
    const char *what;
    material_c material;
    float dissolve;
    bool lit;
    std::string batch;
  } cases[] = {
      {"lit, smooth", Material(1.0f, 0.0f, material_c::MATERIAL_SMOOTHING), 0.0f, true,
       "none opaque smooth: L-P"},
      {"lit, smooth, dissolving", Material(1.0f, 0.0f, material_c::MATERIAL_SMOOTHING), 0.5f, true,
       "none alpha smooth: L-PA"},
      {"lit, flat", Material(0.0f, 1.0f), 0.0f, true, "none opaque flat: L-F"},
      {"lit, flat, dissolving", Material(0.0f, 1.0f), 0.5f, true, "none alpha flat: L-FA"},
      {"lit without coefficients", Material(0.0f, 0.0f), 0.0f, true,
       "none opaque flat colour 0.125, 0.0625, 0.25, 1: L-0"},
      {"unlit, dissolving", Material(1.0f, 1.0f), 0.5f, false,
       "none alpha flat colour 0.5, 0.25, 1, 0.5: L-0"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    c.material.luminosity = 0.25f;
    c.material.line_thickness = 2.0f;
    Quad(c.material, c.dissolve, c.lit);
    mesh_c::line_c lines[2];
    for (int32_t l = 0; l < 2; l++) {
      lines[l].lit.diffuse = FACE_DIFFUSE;
      // Two lines, point 0 to point 2 and point 1 to point 3, sent as 4 vertices in a single
      // glBegin(GL_LINES).
      lines[l].corners[0].point = &mesh->points[l];
      lines[l].corners[1].point = &mesh->points[l + 2];
    }
    renderer.BeginObject(mesh.get());
    ResetState();
    renderer.DrawLines(lines, 2, c.material);
    calls_t calls = Take();
    // Lines have two corners per primitive, so tokens stop after the second vertex.
    EXPECT_EQ(Batches(calls, 2), std::vector<std::string>({c.batch}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "glBegin(GL_LINES)"), 1);
    EXPECT_EQ(VerticesPerBatch(calls), std::vector<int>({4}));
  }
}

TEST_F(gl_drawing_f, SpritesAreTexturedQuadsBlendedWhenSeeThrough) {
  sprite_c sprite("sprite");
  // Loaded as (0, 0, -5), z turned around like the object view.
  sprite.camera_facing.SetTranslation(vec3_c(0.0f, 0.0f, 5.0f));
  sprite.clip_flags = boundvolume_c::CLIP_INSIDE;
  const calls_t quad = {"glBegin(GL_QUADS)",        "glTexCoord2f(0, 0)",
                        "glVertex3fv({-1, 1, 0})",  "glTexCoord2f(1, 0)",
                        "glVertex3fv({1, 1, 0})",   "glTexCoord2f(1, 1)",
                        "glVertex3fv({1, -1, 0})",  "glTexCoord2f(0, 1)",
                        "glVertex3fv({-1, -1, 0})", "glEnd()"};
  // Sprite state carries over from case to case, so each case lists only what changes: only the
  // first sends the clipping hint.
  renderer.BeginSprites();
  struct {
    const char *what;
    recorded_texture_c *texture;
    float dissolve;
    uint16_t flags;
    calls_t state;
  } cases[] = {
      {"opaque image: drawn opaque with decal",
       &colour_texture,
       0.0f,
       0,
       {"glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_FASTEST)", "bind colour",
        "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)"}},
      {"image with alpha, depth tested",
       &alpha_texture,
       0.0f,
       sprite_c::SPRITE_DEPTH_TEST,
       {"glEnable(GL_DEPTH_TEST)", "glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)",
        "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)", "bind alpha colour",
        "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)", "glColor4f(1, 1, 1, 1)"}},
      {"dissolving and additive",
       &colour_texture,
       0.25f,
       sprite_c::SPRITE_ADDITIVE,
       {"glDisable(GL_DEPTH_TEST)", "glDepthMask(GL_FALSE)", "glEnable(GL_BLEND)",
        "glBlendFunc(GL_SRC_ALPHA, 1)", "bind colour",
        "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)", "glColor4f(1, 1, 1, 0.75)"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    sprite.color_map.reset(new fake_map_c(c.texture));
    sprite.dissolve = c.dissolve;
    // A dissolve of 0.25 becomes alpha 0.75 in the third case. An alpha texture alone already
    // turns blending on, with white at alpha 1.
    sprite.item_flags = object_c::ITEM_VISIBLE | c.flags;
    Take();
    renderer.DrawSprite(&sprite);
    calls_t expected = {"glMatrixMode(GL_MODELVIEW)",
                        "glLoadMatrixf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -5, 1})"};
    expected.insert(expected.end(), c.state.begin(), c.state.end());
    expected.insert(expected.end(), quad.begin(), quad.end());
    EXPECT_EQ(Take(), expected);
  }
}

} // namespace
