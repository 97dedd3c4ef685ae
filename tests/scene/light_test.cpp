#include "scene/light.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "render/headless_renderer.h"
#include "scene/mesh.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "tests/scene/expect_near.h"
#include "tests/scene/scene_support.h"
#include "tests/support/memory_files.h"
#include "tests/support/png_bytes.h"

namespace {

// A light of a test scene: type and falloff bits, world position, then what most cases leave
// alone.
struct light_t {
  int32_t flags;
  vec3_c position;
  float range = 0.0f;
  float intensity = 1.0f;
  vec3_c color = vec3_c(1.0f, 1.0f, 1.0f);
};

// The lighting equation at the origin with the normal (0, 0, -1), in a scene whose lights are
// placed in the space of a mesh that sits at the world origin unrotated.
class lighting_f : public ::testing::Test {
protected:
  void SetUp() override { files.files["wood.png"] = PngBytes(4, 4, 3); }
  void AddLight(const light_t &made) {
    auto *light = new light_c("Lamp");
    light->flags = made.flags;
    light->position = made.position;
    light->range = made.range;
    light->intensity = made.intensity;
    light->color = made.color;
    scene.lights.Append(light);
    light->Update(nullptr);
    light->ToObjectSpace(mat34_c(), mat34_c());
  }
  // The colour pair written at the sample, each colour starting as the sentinel (9, 9, 9).
  lit_color_c Sample(const material_c &material, const vec3_c &eye, float dissolve = 0.0f) {
    lit_color_c lit{vec3_c(9, 9, 9), vec3_c(9, 9, 9)};
    LightSample(scene, material, vec3_c(0, 0, 0), vec3_c(0, 0, -1), eye, dissolve, lit);
    return lit;
  }
  map_c *ColorMap() {
    return new image_map_c(&renderer, "wood.png", nullptr, false, true, true, false);
  }

  memory_files_c files;
  headless_renderer_c renderer;
  scene_c scene{"Lit"};
};

const int32_t POINT = light_c::LIGHT_POINT;
const int32_t DISTANT = light_c::LIGHT_DISTANT;
const int32_t SPOT = light_c::LIGHT_SPOT;
const int32_t FALLOFF = light_c::LIGHT_FALLOFF;

TEST_F(lighting_f, DiffuseTerm) {
  // White material of diffusion 0.5 without specularity: the first colour is
  // (ambient + the sum of q * C) * 0.5, the second is not written.
  struct {
    const char *name;
    light_t light;
    vec3_c ambient;
    std::function<void(material_c &)> set;
    vec3_c expected;
  } cases[] = {
      // L = (0, 0, -1) = n, q = 1: 1.0 x 0.5.
      {"point light in front",
       {POINT, vec3_c(0, 0, -10)},
       vec3_c(),
       nullptr,
       vec3_c(0.5f, 0.5f, 0.5f)},
      // (ambient + 1) x 0.5
      {"ambient before diffusion",
       {POINT, vec3_c(0, 0, -10)},
       vec3_c(0.2f, 0.4f, 0),
       nullptr,
       vec3_c(0.6f, 0.7f, 0.5f)},
      // k = 1 - 5 / 10 = 0.5: 0.5 x 0.5
      {"falloff at half the range",
       {POINT | FALLOFF, vec3_c(0, 0, -5), 10.0f},
       vec3_c(),
       nullptr,
       vec3_c(0.25f, 0.25f, 0.25f)},
      {"falloff at the range",
       {POINT | FALLOFF, vec3_c(0, 0, -10), 10.0f},
       vec3_c(),
       nullptr,
       vec3_c(0, 0, 0)},
      {"falloff beyond the range",
       {POINT | FALLOFF, vec3_c(0, 0, -12), 10.0f},
       vec3_c(),
       nullptr,
       vec3_c(0, 0, 0)},
      // L = (sin 60, 0, -cos 60): q = 0.5
      {"point light at 60 degrees",
       {POINT, vec3_c(8.660254f, 0, -5)},
       vec3_c(),
       nullptr,
       vec3_c(0.25f, 0.25f, 0.25f)},
      {"from behind, single-sided", {POINT, vec3_c(0, 0, 10)}, vec3_c(), nullptr, vec3_c(0, 0, 0)},
      // q = |-1|
      {"from behind, double-sided",
       {POINT, vec3_c(0, 0, 10)},
       vec3_c(),
       [](material_c &m) { m.flags = material_c::MATERIAL_DOUBLE_SIDED; },
       vec3_c(0.5f, 0.5f, 0.5f)},
      // Direction (0, 0, 1) whatever the position: L = (0, 0, -1).
      {"distant light", {DISTANT, vec3_c(50, 0, 50)}, vec3_c(), nullptr, vec3_c(0.5f, 0.5f, 0.5f)},
      {"spot light, lit like a distant one",
       {SPOT, vec3_c(50, 0, 50)},
       vec3_c(),
       nullptr,
       vec3_c(0.5f, 0.5f, 0.5f)},
      {"intensity 0 is skipped",
       {POINT, vec3_c(0, 0, -10), 0.0f, 0.0f},
       vec3_c(),
       nullptr,
       vec3_c(0, 0, 0)},
      // C = (1, 0.5, 0.25) x 2, times 0.5
      {"colour times intensity",
       {POINT, vec3_c(0, 0, -10), 0.0f, 2.0f, vec3_c(1, 0.5f, 0.25f)},
       vec3_c(),
       nullptr,
       vec3_c(1, 0.5f, 0.25f)},
      // (0.5 x 0.5) times the material colour
      {"material colour",
       {POINT, vec3_c(0, 0, -10)},
       vec3_c(),
       [](material_c &m) { m.color.Set(1, 0.5f, 0); },
       vec3_c(0.5f, 0.25f, 0)},
      // No diffuse term, and D = ambient x 0 = 0; then the luminosity is added.
      {"diffusion 0 with luminosity",
       {POINT, vec3_c(0, 0, -10)},
       vec3_c(0.2f, 0.2f, 0.2f),
       [](material_c &m) {
         m.diffusion = 0.0f;
         m.luminosity = 0.25f;
       },
       vec3_c(0.25f, 0.25f, 0.25f)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    scene.lights.DeleteAll();
    AddLight(c.light);
    scene.ambient_light = c.ambient;
    material_c material;
    material.color.Set(1, 1, 1);
    material.diffusion = 0.5f;
    if (c.set)
      c.set(material);
    lit_color_c lit = Sample(material, vec3_c(0, 0, -10));
    ExpectNear(lit.diffuse, c.expected.x, c.expected.y, c.expected.z, 1e-4f);
    ExpectNear(lit.specular, 9, 9, 9, 0);
  }
}

TEST_F(lighting_f, SumsEveryLightInTheList) {
  AddLight({POINT, vec3_c(0, 0, -10)});
  AddLight({DISTANT, vec3_c()});
  AddLight({POINT, vec3_c(0, 0, 10)}); // behind: adds nothing
  material_c material;
  material.color.Set(1, 1, 1);
  material.diffusion = 0.25f;
  // (1 + 1) x 0.25
  ExpectNear(Sample(material, vec3_c(0, 0, -10)).diffuse, 0.5f, 0.5f, 0.5f, 1e-4f);
}

TEST_F(lighting_f, SpecularTerm) {
  // White material of specularity 1 and diffusion 0, so the first colour is S alone. With the
  // eye on the normal, V = n and R = 2 (n . V) n - V = (0, 0, -1): r = L . R.
  struct {
    const char *name;
    vec3_c light, eye;
    std::function<void(material_c &)> set;
    vec3_c expected;
  } cases[] = {
      {"glossiness 1, r = 1", vec3_c(0, 0, -10), vec3_c(0, 0, -10),
       [](material_c &m) { m.glossiness = 1.0f; }, vec3_c(1, 1, 1)},
      // L = (sin 60, 0, -cos 60): r = 0.5
      {"glossiness 1 falls off linearly", vec3_c(8.660254f, 0, -5), vec3_c(0, 0, -10),
       [](material_c &m) { m.glossiness = 1.0f; }, vec3_c(0.5f, 0.5f, 0.5f)},
      // 0.5 ^ 4
      {"glossiness 4", vec3_c(8.660254f, 0, -5), vec3_c(0, 0, -10),
       [](material_c &m) { m.glossiness = 4.0f; }, vec3_c(0.0625f, 0.0625f, 0.0625f)},
      {"glossiness 0 takes any positive r fully", vec3_c(8.660254f, 0, -5), vec3_c(0, 0, -10),
       nullptr, vec3_c(1, 1, 1)},
      // L = (1, 0, 0): r = 0 is no highlight, even at glossiness 0.
      {"glossiness 0 at r = 0", vec3_c(10, 0, 0), vec3_c(0, 0, -10), nullptr, vec3_c(0, 0, 0)},
      // V = (0.707, 0, -0.707), R = (-0.707, 0, -0.707), L = (0, 0, -1): r = 0.707, squared 0.5.
      {"eye off the normal", vec3_c(0, 0, -10), vec3_c(10, 0, -10),
       [](material_c &m) { m.glossiness = 2.0f; }, vec3_c(0.5f, 0.5f, 0.5f)},
      {"light along the mirrored eye", vec3_c(-10, 0, -10), vec3_c(10, 0, -10),
       [](material_c &m) { m.glossiness = 2.0f; }, vec3_c(1, 1, 1)},
      // 0.5 x 0.5
      {"specularity", vec3_c(8.660254f, 0, -5), vec3_c(0, 0, -10),
       [](material_c &m) {
         m.glossiness = 1.0f;
         m.specularity = 0.5f;
       },
       vec3_c(0.25f, 0.25f, 0.25f)},
      {"white highlights on a coloured material", vec3_c(0, 0, -10), vec3_c(0, 0, -10),
       [](material_c &m) { m.color.Set(1, 0.5f, 0.25f); }, vec3_c(1, 1, 1)},
      {"colour highlights", vec3_c(0, 0, -10), vec3_c(0, 0, -10),
       [](material_c &m) {
         m.color.Set(1, 0.5f, 0.25f);
         m.flags = material_c::MATERIAL_COLOR_HIGHLIGHTS;
       },
       vec3_c(1, 0.5f, 0.25f)},
      {"a specular map draws the highlight instead", vec3_c(0, 0, -10), vec3_c(0, 0, -10),
       [&](material_c &m) { m.specular_map.reset(new specular_map_c(&renderer, 0.0f)); },
       vec3_c(0, 0, 0)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    scene.lights.DeleteAll();
    AddLight({POINT, c.light});
    material_c material;
    material.color.Set(1, 1, 1);
    material.specularity = 1.0f;
    if (c.set)
      c.set(material);
    lit_color_c lit = Sample(material, c.eye);
    ExpectNear(lit.diffuse, c.expected.x, c.expected.y, c.expected.z, 1e-4f);
    ExpectNear(lit.specular, 9, 9, 9, 0);
  }
}

TEST_F(lighting_f, ColourMapsTakeTheDiffuseAndSpecularColoursApart) {
  // The point light in front: diffuse 1 x 0.5, specular 1 (glossiness 0) x specularity. The
  // material colour (0.2, 0.2, 0.2) shows where it is applied. 9 is a colour left unwritten.
  AddLight({POINT, vec3_c(0, 0, -10)});
  struct {
    const char *name;
    bool color_map;
    float diffusion, specularity;
    bool specular_map;
    float dissolve;
    vec3_c first, second;
  } cases[] = {
      // colour x D + S
      {"no colour map", false, 0.5f, 1.0f, false, 0.0f, vec3_c(1.1f, 1.1f, 1.1f), vec3_c(9, 9, 9)},
      {"no colour map, diffusion and specularity 0", false, 0.0f, 0.0f, false, 0.0f,
       vec3_c(0, 0, 0), vec3_c(9, 9, 9)},
      // colour x D alone
      {"no colour map, specular map", false, 0.5f, 1.0f, true, 0.0f, vec3_c(0.1f, 0.1f, 0.1f),
       vec3_c(9, 9, 9)},
      // D without the material colour, and S
      {"colour map", true, 0.5f, 1.0f, false, 0.0f, vec3_c(0.5f, 0.5f, 0.5f), vec3_c(1, 1, 1)},
      {"colour map, no diffusion", true, 0.0f, 1.0f, false, 0.0f, vec3_c(9, 9, 9), vec3_c(1, 1, 1)},
      {"colour map, no specularity", true, 0.5f, 0.0f, false, 0.0f, vec3_c(0.5f, 0.5f, 0.5f),
       vec3_c(9, 9, 9)},
      {"colour map, specular map", true, 0.5f, 1.0f, true, 0.0f, vec3_c(0.5f, 0.5f, 0.5f),
       vec3_c(9, 9, 9)},
      // S x (1 - 0.5); the diffuse colour does not dissolve
      {"colour map, dissolve 0.5", true, 0.5f, 1.0f, false, 0.5f, vec3_c(0.5f, 0.5f, 0.5f),
       vec3_c(0.5f, 0.5f, 0.5f)},
      // 0.5 x 1 x (1 - 0.5)
      {"colour map, specularity 0.5, dissolve 0.5", true, 0.5f, 0.5f, false, 0.5f,
       vec3_c(0.5f, 0.5f, 0.5f), vec3_c(0.25f, 0.25f, 0.25f)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    material_c material;
    material.color.Set(0.2f, 0.2f, 0.2f);
    material.diffusion = c.diffusion;
    material.specularity = c.specularity;
    if (c.color_map)
      material.color_map.reset(ColorMap());
    if (c.specular_map)
      material.specular_map.reset(new specular_map_c(&renderer, 0.0f));
    lit_color_c lit = Sample(material, vec3_c(0, 0, -10), c.dissolve);
    ExpectNear(lit.diffuse, c.first.x, c.first.y, c.first.z, 1e-4f);
    ExpectNear(lit.specular, c.second.x, c.second.y, c.second.z, 1e-4f);
  }
}

TEST(Light, UpdatePlacesEachType) {
  // The parent sits at (10, 0, 0) turned 90 degrees to the right: its local (0, 0, 1) is world
  // (1, 0, 0), so a child at (0, 0, 1) is at (11, 0, 0). The target is at (0, 10, 10).
  struct {
    const char *name;
    int32_t flags;
    vec3_c position;
    float heading;
    bool own_parent, enclosing, aimed;
    vec3_c world_position, direction;
  } cases[] = {
      // Ry(90) turns +z to +x.
      {"distant, turned", DISTANT, vec3_c(3, 4, 5), kPi / 2, false, false, false, vec3_c(3, 4, 5),
       vec3_c(1, 0, 0)},
      // Pitch -45 degrees toward the target; the own heading does not count.
      {"spot, aimed", SPOT, vec3_c(), 1.0f, false, false, true, vec3_c(),
       vec3_c(0, 0.70710678f, 0.70710678f)},
      {"distant, parented", DISTANT, vec3_c(0, 0, 1), 0.0f, true, false, false, vec3_c(11, 0, 0),
       vec3_c(1, 0, 0)},
      {"spot in a nested scene", SPOT, vec3_c(0, 0, 1), 0.0f, false, true, false, vec3_c(11, 0, 0),
       vec3_c(1, 0, 0)},
      // Point lights have no direction of their own: it keeps its initial value.
      {"point, parented", POINT, vec3_c(0, 0, 1), kPi / 2, true, false, false, vec3_c(11, 0, 0),
       vec3_c(0, 0, 1)},
      {"point in a nested scene", POINT, vec3_c(0, 0, 1), 0.0f, false, true, false,
       vec3_c(11, 0, 0), vec3_c(0, 0, 1)},
      // No type bit: the initial placement stays.
      {"no type", 0, vec3_c(3, 4, 5), kPi / 2, true, false, false, vec3_c(), vec3_c(0, 0, 1)},
  };
  object_c parent("Parent"), target("Target");
  parent.position.Set(10, 0, 0);
  parent.heading = kPi / 2;
  parent.Update(nullptr);
  target.position.Set(0, 10, 10);
  target.Update(nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    light_c light("Lamp");
    light.flags = c.flags;
    light.position = c.position;
    light.heading = c.heading;
    light.color.Set(1, 0.5f, 0.25f);
    light.intensity = 2.0f;
    if (c.own_parent)
      light.parent = &parent;
    if (c.aimed)
      light.target = &target;
    light.Update(c.enclosing ? &parent : nullptr);
    ExpectNear(light.world_position, c.world_position.x, c.world_position.y, c.world_position.z,
               1e-5f);
    ExpectNear(light.direction, c.direction.x, c.direction.y, c.direction.z, 1e-5f);
    ExpectNear(vec3_c().Transform(light.world_matrix), c.world_position.x, c.world_position.y,
               c.world_position.z, 1e-5f);
    ExpectNear(light.effective_color, 2, 1, 0.5f, 0);
  }
}

TEST(Light, ToObjectSpaceMovesPositionAndDirectionIntoTheMesh) {
  // A mesh at (5, 0, 0) turned 90 degrees: local (x, y, z) is world (z, y, -x) + (5, 0, 0), so
  // world (5, 0, 10) is local (-10, 0, 0) and the world direction +z is local -x.
  object_c mesh("Mesh");
  mesh.position.Set(5, 0, 0);
  mesh.heading = kPi / 2;
  mesh.Update(nullptr);
  mat34_c inverse_world, inverse_rotation;
  mesh.world_matrix.Invert(inverse_world);
  mesh.world_rotation.Invert(inverse_rotation);
  for (int32_t type : {DISTANT, SPOT, POINT}) {
    SCOPED_TRACE(type);
    light_c light("Lamp");
    light.flags = type;
    light.position.Set(5, 0, 10);
    light.Update(nullptr);
    light.ToObjectSpace(inverse_world, inverse_rotation);
    ExpectNear(light.object_position, -10, 0, 0, 1e-5f);
    if (type == POINT)
      ExpectNear(light.object_direction, 0, 0, 1, 0);
    else
      ExpectNear(light.object_direction, -1, 0, 0, 1e-5f);
  }
}

TEST(Light, DumpNamesTheTypeAndThePlacement) {
  struct {
    const char *name;
    std::function<void(light_c &)> set;
    const char *text;
  } cases[] = {
      {"Sun",
       [](light_c &l) {
         l.flags |= DISTANT;
         l.color.Set(1, 0.5f, 0);
         l.intensity = 0.75f;
         l.position.Set(1, 2, 3);
         l.heading = kPi / 2;
       },
       "LIGHT \"Sun\" (Distant)\nColor: 0xff7f00\nIntensity: 0.75\nPosition: 1 2 3\n"
       "Direction: 90\xC2\xB0, 0\xC2\xB0, 0\xC2\xB0\n"},
      {"Bulb",
       [](light_c &l) {
         l.flags |= POINT | FALLOFF;
         l.color.Set(1, 1, 1);
         l.intensity = 1.0f;
         l.scale.Set(2, 1, 1);
         l.cone_angle = 1.0f; // not shown for point lights
       },
       "LIGHT \"Bulb\" (Point)\nColor: 0xffffff\nIntensity: 1\nPosition: 0 0 0\n"
       "Direction: 0\xC2\xB0, 0\xC2\xB0, 0\xC2\xB0\nScale: 2 1 1\n"},
      {"Beam",
       [](light_c &l) {
         l.flags |= SPOT;
         l.color.Set(0, 0, 1);
         l.intensity = 2.0f;
         l.pitch = -kPi / 4;
         l.cone_angle = kPi / 6;
       },
       "LIGHT \"Beam\" (Spot)\nColor: 0x0000ff\nIntensity: 2\nPosition: 0 0 0\n"
       "Direction: 0\xC2\xB0, -45\xC2\xB0, 0\xC2\xB0\nCone Angle: 30\xC2\xB0\n"},
      {"Untyped", [](light_c &) {},
       "LIGHT \"Untyped\" Color: 0x000000\nIntensity: 0\nPosition: 0 0 0\n"
       "Direction: 0\xC2\xB0, 0\xC2\xB0, 0\xC2\xB0\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    light_c light(c.name);
    c.set(light);
    EXPECT_EQ(DumpOf(light), c.text);
  }
}

} // namespace
