/*
 * Tests the sprite loader and sprite objects. Sprite command text is written into in-memory files
 * next to small PNG pictures, then loaded through a renderer that records each texture request;
 * each case checks the request string, the flags, the alpha map and the texture's reference count.
 * Further tests cover format recognition, fatal errors, how a sprite follows its parent, and how a
 * headless renderer projects and queues sprites. The loading fixture rewrites the one file
 * "glow.spr" on every Load, and the drawing fixture updates the sprite before each Draw so its
 * world position is current.
 */
#include "loaders/sprite_file.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/fshell.h"
#include "render/headless_renderer.h"
#include "tests/scene/expect_near.h"
#include "tests/scene/scene_support.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"
#include "tests/support/png_bytes.h"
#include "tests/support/text_search.h"
#include "tests/support/texture_request_renderer.h"

namespace {

// Sprite files in memory with the pictures they name.
class sprite_file_f : public ::testing::Test {
protected:
  void SetUp() override {
    files.files["pic.png"] = PngBytes(4, 4, 3);
    files.files["old.png"] = PngBytes(8, 8, 3);
    files.files["mask.png"] = PngBytes(4, 4, 1);
    files.files["veil.png"] = PngBytes(4, 4, 1);
  }
  // The text always goes under the same name, so each call replaces the previous file, and the
  // name matches the one given to sprite_c and the one the error messages expect.
  void Load(sprite_c &sprite, const std::string &text, renderer_c &renderer) {
    files.files["glow.spr"] = text;
    ifsfile_c file("glow.spr");
    LoadSprite(sprite, file, &renderer);
  }

  memory_files_c files;
};

TEST_F(sprite_file_f, CommandsChooseThePictureItsAlphaAndTheFlags) {
  struct {
    const char *name;
    const char *text;
    std::string request;
    // Expected item flags after loading: 0x0001 is what remains when neither switch is set (see
    // "set and cleared"), and DepthTest with Additive together add 0x0300.
    uint16_t flags;
  } cases[] = {
      {"colour map alone", "SPRITE\nColorMap pic.png\n", "pic.png mip=1 filt=1 hq=0", 0x0001},
      {"short options", "SPRITE\nColorMap pic.png MIP=0 FILT=0 HQ=1\n", "pic.png mip=0 filt=0 hq=1",
       0x0001},
      {"long options", "SPRITE\nColorMap pic.png MIPMAPPING=0 FILTERING=1 HIGH_QUALITY=1\n",
       "pic.png mip=0 filt=1 hq=1", 0x0001},
      {"transparency after opacity",
       "SPRITE\nColorMap pic.png\nOpacityMap mask.png\nTransparencyMap veil.png\n",
       "pic.png alpha=veil.png inverted mip=1 filt=1 hq=0", 0x0001},
      {"opacity after transparency",
       "SPRITE\nTransparencyMap veil.png\nOpacityMap mask.png\nColorMap pic.png\n",
       "pic.png alpha=mask.png mip=1 filt=1 hq=0", 0x0001},
      // The options go with the colour map they were given for.
      {"the last colour map", "SPRITE\nColorMap old.png HQ=1 MIP=0\nColorMap pic.png\n",
       "pic.png mip=1 filt=1 hq=0", 0x0001},
      {"depth test and additive", "SPRITE\nDepthTest 1\nColorMap pic.png\nAdditive 1\n",
       "pic.png mip=1 filt=1 hq=0", 0x0301},
      {"set and cleared",
       "SPRITE\nDepthTest 1\nAdditive 1\nDepthTest 0\nAdditive 0\nColorMap pic.png\n",
       "pic.png mip=1 filt=1 hq=0", 0x0001},
      {"comments and blank lines", "; a glow\n\nSPRITE\n\nColorMap pic.png ; the picture\n",
       "pic.png mip=1 filt=1 hq=0", 0x0001},
  };
  // Each case gets a fresh renderer, so its request list starts empty and reference counts belong
  // to that case alone.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    texture_request_renderer_c renderer;
    // The optimal packing shows the quality wish in the texture's bits: 24 or 16.
    renderer.texture_packing = render_config_c::PACKING_OPTIMAL;
    renderer_c::texture_c *texture;
    {
      sprite_c sprite("glow.spr");
      Load(sprite, c.text, renderer);
      EXPECT_EQ(renderer.requests, std::vector<std::string>{c.request});
      EXPECT_EQ(sprite.item_flags, c.flags);
      ASSERT_NE(sprite.color_map, nullptr);
      texture = sprite.color_map->GetTexture();
      EXPECT_EQ(renderer.GetReferenceCount(texture), 1);
      // Only requests that name an alpha map expect alpha. Of OpacityMap and TransparencyMap, the
      // later command wins, and a transparency map is requested inverted.
      EXPECT_EQ(sprite.color_map->HasAlpha(), Has(c.request, "alpha"));
      auto *made = static_cast<headless_renderer_c::headless_texture_c *>(texture);
      EXPECT_EQ(made->IsMipmapped(), Has(c.request, "mip=1"));
      // Traced for "long options": hq=1 with no alpha gives 24 bits; hq=1 with alpha would give
      // 32, and hq=0 gives 16.
      EXPECT_EQ(made->GetBits(), Has(c.request, "hq=1") ? (made->HasAlpha() ? 32 : 24) : 16);
    }
    // Deleting the sprite returns its picture.
    EXPECT_EQ(renderer.GetReferenceCount(texture), 0);
  }
}

// Each message is a category, the file name and the text. Requests stay empty even when ColorMap
// comes before the bad command, so the picture is requested only after the whole text has been
// read.
TEST_F(sprite_file_f, ErrorsOfTheFile) {
  struct {
    const char *text;
    const char *error;
  } cases[] = {
      {"SPRITE\nColorMap pic.png\nGlow 1\n", "SCRIPT|glow.spr|Unknown command!"},
      {"SPRITE\nDepthTest 1\n", "SCRIPT|glow.spr|Color map is undefined!"},
      {"SPRITE\nOpacityMap mask.png\n", "SCRIPT|glow.spr|Color map is undefined!"},
      {"SPRITE\n", "SCRIPT|glow.spr|Color map is undefined!"},
      {"SCENE\nColorMap pic.png\n", "K7R|glow.spr|Unknown file format!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    texture_request_renderer_c renderer;
    sprite_c sprite("glow.spr");
    EXPECT_EQ(FatalErrorOf([&] { Load(sprite, c.text, renderer); }), c.error);
    EXPECT_TRUE(renderer.requests.empty());
  }
}

// Only the first command counts, after comments, blank lines and leading spaces. "SPRITES" shows
// the whole word must match, and "SCENE\nSPRITE" shows that a later SPRITE is not looked at.
TEST_F(sprite_file_f, RecognisedByItsFirstCommand) {
  struct {
    const char *text;
    bool sprite;
  } cases[] = {
      {"SPRITE\nColorMap pic.png\n", true},
      {"; comment\n\n  SPRITE\n", true},
      {"SPRITES\n", false},
      {"SCENE\nSPRITE\n", false},
      {"", false},
      {"\x89PNG\r\n", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    files.files["glow.spr"] = c.text;
    ifsfile_c file("glow.spr");
    EXPECT_EQ(IsSpriteFile(file), c.sprite);
  }
}

TEST(Sprite, NewSpriteIsAVisibleSquareOfTwoUnits) {
  sprite_c sprite("glow.spr");
  EXPECT_EQ(sprite.item_flags, object_c::ITEM_VISIBLE);
  // The last argument is the tolerance, here exact. Corner 0 is low x and low y, corner 1 high x
  // and low y, corner 2 low x and high y, corner 3 is high in both, and all lie at z 0.
  ExpectNear(sprite.GetMinCorner(), -1, -1, 0, 0);
  ExpectNear(sprite.GetMaxCorner(), 1, 1, 0, 0);
  ExpectNear(sprite.corners[1], 1, -1, 0, 0);
  ExpectNear(sprite.corners[2], -1, 1, 0, 0);
}

TEST(Sprite, FollowsItsParentsPositionOnly) {
  // The parent at (10, 0, 0), turned 90 degrees and scaled 2, would carry a child's (0, 0, 1)
  // to (12, 0, 0); a sprite adds the positions: (10, 0, 1).
  object_c parent("Parent");
  parent.position.Set(10, 0, 0);
  parent.heading = kPi / 2;
  parent.scale.Set(2, 2, 2);
  // The parent is updated first so its world values exist before the sprite reads them.
  parent.Update(nullptr);
  // Both ways of giving the parent must agree: setting the parent field and passing null, or
  // passing the parent to Update with the field unset.
  for (bool own : {true, false}) {
    SCOPED_TRACE(own ? "own parent" : "enclosing scene");
    sprite_c sprite("glow.spr");
    sprite.position.Set(0, 0, 1);
    sprite.bank = kPi / 2;
    sprite.scale.Set(3, 1, 1);
    if (own)
      sprite.parent = &parent;
    sprite.Update(own ? nullptr : &parent);
    ExpectNear(sprite.world_position, 10, 0, 1, 1e-6f);
    // Own scale, then own bank only: (1, 0, 0) -> (3, 0, 0) -> (0, 3, 0), no translation.
    ExpectNear(vec3_c(1, 0, 0).Transform(sprite.world_matrix), 0, 3, 0, 1e-5f);
    ExpectNear(vec3_c(1, 0, 0).Transform(sprite.world_rotation), 0, 1, 0, 1e-6f);
  }
}

// Sprites drawn through a headless renderer in the frame of its camera, whose view reaches
// x * 2.4 and y * 3.2 (see LookAlongZ).
class sprite_draw_f : public ::testing::Test {
protected:
  // Only the camera is given to the scene; the other two arguments stay null.
  void SetUp() override { renderer.SetScene(nullptr, &camera, nullptr); }
  void Draw(sprite_c &sprite) {
    sprite.Update(nullptr);
    sprite.Draw(&renderer, nullptr, &camera, 0);
  }
  headless_renderer_c renderer;
  camera_c camera{"Camera"};
};

TEST_F(sprite_draw_f, FacesTheCameraWhereverItLooks) {
  // The camera at the origin looks along +x; the sprite is a child of a turned object at
  // (10, 0, 0), at its parent's place. Its square lies across the view at depth 10:
  // (x, y) of the corners times (2.4, 3.2).
  camera.heading = kPi / 2;
  LookAlongZ(camera);
  object_c parent("Parent");
  parent.position.Set(10, 0, 0);
  parent.heading = kPi / 4;
  parent.pitch = 0.3f;
  parent.Update(nullptr);
  sprite_c sprite("glow.spr");
  sprite.parent = &parent;
  Draw(sprite);
  // The corners keep the order 0 to 3, and depth 10 is the parent's distance along the view.
  const float expected[4][2] = {{-2.4f, -3.2f}, {2.4f, -3.2f}, {-2.4f, 3.2f}, {2.4f, 3.2f}};
  for (int32_t i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    ExpectNear(sprite.transformed[i], expected[i][0], expected[i][1], 10, 1e-4f);
  }
  EXPECT_EQ(renderer.GetSpriteCount(), 1);
}

TEST_F(sprite_draw_f, ScaleTwoOneOneIsTwiceAsWideAsHighOnScreen) {
  LookAlongZ(camera);
  sprite_c sprite("glow.spr");
  sprite.position.Set(0, 0, 10);
  sprite.scale.Set(2, 1, 1);
  Draw(sprite);
  // On a 640 x 480 screen: x / z * 320 and y / z * 240 pixels from the centre.
  const vec3_c &low = sprite.transformed[0], &high = sprite.transformed[3];
  // Scale 2 puts the corners at x plus or minus 2, times 2.4 gives 4.8, over depth 10 gives 0.48,
  // so the width is 0.96 times 320, which is 307.2, twice the 153.6 height.
  const float width = (high.x / high.z - low.x / low.z) * 320.0f;
  const float height = (high.y / high.z - low.y / low.z) * 240.0f;
  EXPECT_NEAR(width, 2.0f * height, 1e-3f);
  EXPECT_NEAR(height, 153.6f, 1e-3f); // 2 x 3.2 / 10 x 240
}

// A sprite is queued if any part of its square is in view: at x 4 its corners run from 3 to 5,
// times 2.4 over depth 10 from 0.72 to 1.2, across the edge at 1; at x 100 it lies wholly outside.
TEST_F(sprite_draw_f, QueuedOnlyWhenVisible) {
  struct {
    const char *name;
    std::function<void(sprite_c &)> set;
    int32_t queued;
  } cases[] = {
      {"in front", [](sprite_c &) {}, 1},
      {"behind the camera", [](sprite_c &s) { s.position.Set(0, 0, -10); }, 0},
      // Depth 0.25 is nearer than the near plane at 0.5.
      {"before the near plane", [](sprite_c &s) { s.position.Set(0, 0, 0.25f); }, 0},
      {"off to the side", [](sprite_c &s) { s.position.Set(100, 0, 10); }, 0},
      {"half off to the side", [](sprite_c &s) { s.position.Set(4, 0, 10); }, 1},
      {"invisible", [](sprite_c &s) { s.item_flags = 0; }, 0},
      {"dissolve 1", [](sprite_c &s) { s.dissolve = 1.0f; }, 0},
      {"dissolve 0.5", [](sprite_c &s) { s.dissolve = 0.5f; }, 1},
  };
  LookAlongZ(camera);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sprite_c sprite("glow.spr");
    sprite.position.Set(0, 0, 10);
    c.set(sprite);
    Draw(sprite);
    EXPECT_EQ(renderer.GetSpriteCount(), c.queued);
    // Flushing empties the queue so each case counts only its own sprite.
    renderer.Flush();
  }
}

// A default sprite dumps only its name, position and direction. Set flags and values that differ
// from the defaults add lines, the bank shows as the third angle, and the depth test flag adds no
// line.
TEST(Sprite, Dump) {
  sprite_c sprite("glow.spr");
  EXPECT_EQ(DumpOf(sprite),
            "SPRITE \"glow.spr\"\nPosition: 0 0 0\nDirection: 0\xC2\xB0, 0\xC2\xB0, 0\xC2\xB0\n");
  sprite.item_flags |= sprite_c::SPRITE_ADDITIVE | sprite_c::SPRITE_DEPTH_TEST | object_c::ITEM_FOG;
  sprite.position.Set(1, 2, 3);
  sprite.bank = kPi / 4;
  sprite.scale.Set(2, 1, 1);
  sprite.dissolve = 0.5f;
  EXPECT_EQ(DumpOf(sprite),
            "SPRITE \"glow.spr\"\nAdditive\nAffected By Fog\nPosition: 1 2 3\n"
            "Direction: 0\xC2\xB0, 0\xC2\xB0, 45\xC2\xB0\nScale: 2 1 1\nDissolve: 0.5\n");
}

} // namespace
