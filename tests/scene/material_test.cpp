/*
 * Tests material maps and materials against a headless renderer's caches. A map's Clone takes one
 * more reference on the same cached texture, and deleting a map gives it back. Copying a material
 * clones each of its four maps and keeps every number. Dump writes only the lines its settings
 * call for, in a fixed order. IsTransparent looks only at transparency, the additive flag and the
 * colour map's alpha.
 */
#include "scene/material.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "render/headless_renderer.h"
#include "tests/scene/scene_support.h"
#include "tests/support/memory_files.h"
#include "tests/support/png_bytes.h"

namespace {

// Maps over a headless renderer's caches, with pictures and an alpha image in memory. The image
// cache gives a request without an alpha name any entry of the same picture, so the picture
// that is used with an alpha image is never used without one.
class material_f : public ::testing::Test {
protected:
  void SetUp() override {
    // mask.png differs from the other pictures only in its last argument, 1 rather than 3, and is
    // only ever named as an alpha image.
    files.files["wood.png"] = PngBytes(4, 4, 3);
    files.files["sky.png"] = PngBytes(8, 4, 3);
    files.files["glass.png"] = PngBytes(4, 4, 3);
    files.files["mask.png"] = PngBytes(4, 4, 1);
  }
  map_c *Image(const char *name, const char *alpha = nullptr) {
    return new image_map_c(&renderer, name, alpha, false, true, true, false);
  }
  int32_t References(const std::unique_ptr<map_c> &map) {
    return renderer.GetReferenceCount(map->GetTexture());
  }

  memory_files_c files;
  // files is declared before renderer, so it is built first and destroyed last.
  headless_renderer_c renderer;
};

// Each case builds a map whose texture starts with one reference, then checks the count through a
// clone's life and after the map itself is deleted.
TEST_F(material_f, EveryMapClassIsAcquiredAgainByItsCloneAndReturnedWhenDeleted) {
  struct {
    const char *name;
    std::function<map_c *()> make;
  } cases[] = {
      {"image", [&] { return Image("wood.png"); }},
      {"specular", [&] { return new specular_map_c(&renderer, 8.0f); }},
      {"flare", [&] { return new flare_map_c(&renderer, flare_params_c()); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<map_c> map(c.make());
    renderer_c::texture_c *texture = map->GetTexture();
    EXPECT_EQ(renderer.GetReferenceCount(texture), 1);
    {
      std::unique_ptr<map_c> clone(map->Clone());
      ASSERT_NE(clone, nullptr);
      EXPECT_NE(clone, map);
      // typeid on the dereferenced pointers compares dynamic types, so a Clone that built a map of
      // another class would fail here even if it shared the texture.
      EXPECT_EQ(typeid(*clone), typeid(*map));
      EXPECT_EQ(clone->GetTexture(), texture);
      // The clone holds its own reference on the very same texture rather than a new cache entry.
      EXPECT_EQ(renderer.GetReferenceCount(texture), 2);
    }
    EXPECT_EQ(renderer.GetReferenceCount(texture), 1);
    map.reset();
    // The entry stays in its cache, unreferenced, for the next request.
    EXPECT_EQ(renderer.GetReferenceCount(texture), 0);
  }
  // Each cache keeps the single entry its case made, though nothing references it any more.
  EXPECT_EQ(renderer.GetImageCacheCount(), 1);
  EXPECT_EQ(renderer.GetSpecularMapCacheCount(), 1);
  EXPECT_EQ(renderer.GetFlareCacheCount(), 1);
}

// Every field gets a value other than its default, so the Dump comparison below would catch any
// field the copy drops.
TEST_F(material_f, CopyReacquiresAllFourMapsAndKeepsEveryNumber) {
  auto original = std::make_unique<material_c>();
  original->color.Set(0.25f, 0.5f, 1.0f);
  original->color_map.reset(Image("glass.png", "mask.png"));
  original->luminosity = 0.1f;
  original->diffusion = 0.7f;
  original->specularity = 0.3f;
  original->glossiness = 16.0f;
  original->specular_map.reset(new specular_map_c(&renderer, 16.0f));
  original->reflection = 0.4f;
  original->reflection_map.reset(Image("sky.png"));
  original->transparency = 0.2f;
  original->bump_map.reset(new flare_map_c(&renderer, flare_params_c()));
  original->bump_amplitude = 0.6f;
  original->line_thickness = 3.0f;
  // 0x1F sets all five flags that Dump lists in DumpWritesWhatIsSetInItsOrder.
  original->flags = 0x1F;
  // The textures are read now so that their counts can still be checked after both materials are
  // gone.
  const renderer_c::texture_c *textures[] = {
      original->color_map->GetTexture(), original->specular_map->GetTexture(),
      original->reflection_map->GetTexture(), original->bump_map->GetTexture()};

  auto copy = std::make_unique<material_c>(*original);
  for (const auto *texture : textures)
    EXPECT_EQ(renderer.GetReferenceCount(texture), 2);
  // This compares the owning pointers: the copy holds its own clone, not the original's map.
  EXPECT_NE(copy->color_map, original->color_map);
  EXPECT_EQ(copy->color_map->GetTexture(), textures[0]);
  EXPECT_EQ(copy->bump_map->GetTexture(), textures[3]);
  // The description shows every number, the flags and each map.
  EXPECT_EQ(DumpOf(*copy), DumpOf(*original));

  // Each count falls only to 1, because the copy's clones took references of their own.
  original.reset();
  for (const auto *texture : textures)
    EXPECT_EQ(renderer.GetReferenceCount(texture), 1);
  copy.reset();
  for (const auto *texture : textures)
    EXPECT_EQ(renderer.GetReferenceCount(texture), 0);

  // Absent maps stay absent.
  material_c plain;
  // Copying a material without maps must not build any, and keeps the default line thickness of 1.
  material_c plain_copy(plain);
  EXPECT_FALSE(plain_copy.color_map || plain_copy.specular_map || plain_copy.reflection_map ||
               plain_copy.bump_map);
  EXPECT_EQ(plain_copy.line_thickness, 1.0f);
}

// The cases show when lines appear: Glossiness and Color Highlights only with non-zero
// specularity, Color unless a colour map is set without highlights, and the Bump Map Amplitude
// line only with both a bump map and an amplitude.
TEST_F(material_f, DumpWritesWhatIsSetInItsOrder) {
  struct {
    const char *name;
    std::function<void(material_c &)> set;
    const char *text;
  } cases[] = {
      // (1, 0.5, 0) x 255 = 255, 127.5, 0, truncated: ff 7f 00.
      {"colour only", [](material_c &m) { m.color.Set(1.0f, 0.5f, 0.0f); },
       "Color: 0xff7f00\nDiffusion: 0\nSpecularity: 0\n"},
      {"every flag with specularity",
       [](material_c &m) {
         m.flags = 0x1F;
         m.color.Set(0.0f, 0.0f, 1.0f);
         m.diffusion = 1.0f;
         m.specularity = 0.5f;
         m.glossiness = 16.0f;
         // Line Thickness appears here, where all five flags are set.
         m.line_thickness = 2.5f;
       },
       "Double Sided\nOutline\nSmoothing\nAdditive\nColor Highlights\nColor: 0x0000ff\n"
       "Diffusion: 1\nSpecularity: 0.5\nGlossiness: 16\nLine Thickness: 2.5\n"},
      {"colour highlights without specularity",
       [](material_c &m) { m.flags = material_c::MATERIAL_COLOR_HIGHLIGHTS; },
       "Color: 0x000000\nDiffusion: 0\nSpecularity: 0\n"},
      {"colour map without specularity",
       [&](material_c &m) {
         m.color.Set(1.0f, 1.0f, 1.0f);
         m.color_map.reset(Image("wood.png"));
         // With a colour map and no colour highlights, Dump writes Color Map in place of the Color
         // line.
         m.diffusion = 0.8f;
       },
       "Color Map\nDiffusion: 0.8\nSpecularity: 0\n"},
      {"colour map with specularity but no colour highlights",
       [&](material_c &m) {
         m.color_map.reset(Image("wood.png"));
         m.specularity = 0.25f;
         m.glossiness = 4.0f;
       },
       "Color Map\nDiffusion: 0\nSpecularity: 0.25\nGlossiness: 4\n"},
      {"colour map tinting its highlights",
       [&](material_c &m) {
         m.color.Set(0.0f, 1.0f, 0.0f);
         m.color_map.reset(Image("wood.png"));
         m.specularity = 0.25f;
         // Colour highlights with specularity bring back the Color line ahead of Color Map, and
         // Glossiness is written even at 0.
         m.flags = material_c::MATERIAL_COLOR_HIGHLIGHTS;
       },
       "Color Highlights\nColor: 0x00ff00\nColor Map\nDiffusion: 0\nSpecularity: 0.25\n"
       "Glossiness: 0\n"},
      {"colour map with an alpha image",
       [&](material_c &m) { m.color_map.reset(Image("glass.png", "mask.png")); },
       "Color Map\nTransparency/Opacity Map\nDiffusion: 0\nSpecularity: 0\n"},
      {"the optional coefficients",
       [&](material_c &m) {
         m.luminosity = 0.5f;
         m.reflection = 0.75f;
         m.reflection_map.reset(Image("sky.png"));
         m.transparency = 0.125f;
         m.bump_map.reset(Image("wood.png"));
         // Reflection Map is written just after a non-zero reflection; the bump map itself has no
         // line of its own.
         m.bump_amplitude = 2.0f;
       },
       "Color: 0x000000\nLuminosity: 0.5\nDiffusion: 0\nSpecularity: 0\nReflection: 0.75\n"
       "Reflection Map\nTransparency: 0.125\nBump Map Amplitude: 2\n"},
      {"reflection without a map, bump map without amplitude",
       [&](material_c &m) {
         m.reflection = 0.75f;
         // Reflection without a map writes only its coefficient, and a bump map with amplitude 0
         // writes nothing.
         m.bump_map.reset(Image("wood.png"));
       },
       "Color: 0x000000\nDiffusion: 0\nSpecularity: 0\nReflection: 0.75\n"},
      {"amplitude without a bump map", [](material_c &m) { m.bump_amplitude = 2.0f; },
       "Color: 0x000000\nDiffusion: 0\nSpecularity: 0\n"},
      {"negative zeros count as zero",
       [](material_c &m) {
         // -0 compares equal to 0, so luminosity, reflection and transparency are skipped;
         // Specularity is written in every case and prints its sign, while Glossiness is still
         // skipped.
         m.luminosity = -0.0f;
         m.specularity = -0.0f;
         m.reflection = -0.0f;
         m.transparency = -0.0f;
       },
       "Color: 0x000000\nDiffusion: 0\nSpecularity: -0\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh material per case keeps one case's maps and numbers from reaching the next.
    material_c material;
    c.set(material);
    EXPECT_EQ(DumpOf(material), c.text);
  }
}

// A material is transparent when its transparency is non-zero, when it is additive, or when its
// colour map has an alpha image; an alpha image on any other map does not count.
TEST_F(material_f, TransparentWithTransparencyAdditiveOrAnAlphaChannel) {
  struct {
    const char *name;
    std::function<void(material_c &)> set;
    bool transparent;
  } cases[] = {
      {"default", [](material_c &) {}, false},
      {"transparency", [](material_c &m) { m.transparency = 0.1f; }, true},
      {"negative zero transparency", [](material_c &m) { m.transparency = -0.0f; }, false},
      {"additive with transparency 0",
       [](material_c &m) { m.flags = material_c::MATERIAL_ADDITIVE; }, true},
      {"colour map without alpha", [&](material_c &m) { m.color_map.reset(Image("wood.png")); },
       false},
      {"colour map with alpha",
       [&](material_c &m) { m.color_map.reset(Image("glass.png", "mask.png")); }, true},
      {"alpha on another map than the colour map",
       [&](material_c &m) { m.reflection_map.reset(Image("glass.png", "mask.png")); }, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    material_c material;
    c.set(material);
    EXPECT_EQ(material.IsTransparent(), c.transparent);
  }
}

} // namespace
