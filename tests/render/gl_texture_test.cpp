// Textures uploaded through a real OpenGL context on an X display (xvfb-run in headless runs),
// checked with OpenGL's own answers about them.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "files/fshell.h"
#include "gl_recorder.h"
#include "platform/window.h"
#include "render/flare.h"
#include "render/gl_api.h"
#include "render/gl_renderer.h"
#include "render/gl_texture.h"
#include "tests/image/image_files.h"
#include "tests/support/fatal_error.h"

namespace {

using texture_c = renderer_c::texture_c;

// A windowed renderer whose maximum texture size a test can lower.
class test_renderer_c : public windowed_gl_renderer_c {
public:
  explicit test_renderer_c(window_c *window) : windowed_gl_renderer_c(window, 24, 16) {}
  // Writes the base class's max_texture_size directly. It has to be set before an image is
  // acquired, because the shrinking to the maximum happens when the texture is made.
  void SetMaxTextureSize(int32_t size) { max_texture_size = size; }
};

// Binds the texture to GL_TEXTURE_2D as a side effect, then asks OpenGL for one parameter of one
// mipmap level. OpenGL reports width 0 for a level that was never built, and the mipmap test
// relies on that to tell mipmapped textures apart.
GLint LevelParameter(texture_c *texture, GLint level, GLenum name) {
  texture->Bind();
  GLint value = -1;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
  return value;
}

// Same as LevelParameter, but for per-texture state such as filters and wrap modes, which belongs
// to no level.
GLint Parameter(texture_c *texture, GLenum name) {
  texture->Bind();
  GLint value = -1;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

// The texels of level 0 as R, G, B, A bytes.
std::vector<uint8_t> Texels(texture_c *texture) {
  texture->Bind();
  // Sized from the texture's own width and height, which the size test checks against what OpenGL
  // reports for level 0.
  std::vector<uint8_t> texels(size_t(texture->GetWidth()) * texture->GetHeight() * 4);
  // With four bytes per texel the rows need no padding, so texel (x, y) starts at byte (y * width
  // + x) * 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Asks for RGBA bytes whatever the internal format, so OpenGL widens 16-bit formats to bytes and
  // gives RGB textures a full alpha.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

// One window lives for the whole test and each case gets a fresh renderer on it. The test pictures
// are generated once per suite and shared by all its tests.
class gl_texture_f : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Kept in a static so that every test reads the same generated files. TearDownTestSuite drops
    // it after the last test.
    files = std::make_unique<image_files_c>();
    // Colour pictures of several sizes, and 8-bit alpha pictures.
    for (const char *size :
         {"4x1", "4x2", "8x4", "256x128", "100x100", "512x512", "300x300", "1024x256"})
      files->Convert(std::string("-size ") + size + " gradient:#ff8000-#0040c0 rgb" + size +
                     ".png");
    // A grey gradient used as the alpha file of the 512 x 512 colour picture, so that alpha
    // textures take part in the shrinking cases too.
    files->Convert("-size 512x512 gradient: -depth 8 -type Grayscale alpha512x512.png");
    files->Convert("-size 4x4 gradient: -depth 8 -type Grayscale alpha4x4.png");
    // 4 x 2 alpha values 0, 64, 128, 255 / 1, 2, 3, 4 (a plain PGM: exact values).
    files->Write("alpha4x2.pgm", {'P', '5', '\n', '4', ' ', '2', '\n', '2', '5', '5', '\n', 0, 64,
                                  128, 255, 1, 2, 3, 4});
    // The PNG keeps the PGM's grey values, which the fourth-byte test expects exactly: 0, 64, 128,
    // 255, 1, 2, 3, 4.
    files->Convert("alpha4x2.pgm -type Grayscale alpha4x2.png");
  }
  static void TearDownTestSuite() { files.reset(); }

  gl_texture_f() : window("K-Vale test") {}
  // The reset runs before any member is destroyed, so the renderer and its textures go while the
  // window still exists.
  ~gl_texture_f() override { renderer.reset(); }
  void SetUp() override { NewRenderer(); }
  // The old renderer goes first: its going makes no context current.
  void NewRenderer() {
    renderer.reset();
    renderer = std::make_unique<test_renderer_c>(&window);
  }

  // The same path text appears in fatal error messages, so the expected messages are built with
  // it.
  static std::string Path(const std::string &name) { return files->Path(name); }
  texture_c *Image(const std::string &name, const char *alpha = nullptr, bool inverted = false,
                   bool high_quality = false) {
    // The path is kept in a local string so that its c_str stays valid for the whole AcquireImage
    // call.
    std::string alpha_path = alpha ? Path(alpha) : "";
    // Passes true for both the mipmapping and the filtering wish, so the renderer's quality flags
    // alone decide whether textures from here get mipmaps and filters.
    return renderer->AcquireImage(Path(name).c_str(), alpha ? alpha_path.c_str() : nullptr,
                                  inverted, true, true, high_quality);
  }

  static std::unique_ptr<image_files_c> files;
  window_c window;
  std::unique_ptr<test_renderer_c> renderer;
};

std::unique_ptr<image_files_c> gl_texture_f::files;

// The 4 x 2 picture under each packing, with and without high quality and an alpha file, checked
// through OpenGL's internal format and the texture's own count of bits and bytes.
TEST_F(gl_texture_f, InternalFormatFollowsPackingAndImageKind) {
  struct {
    uint8_t packing;
    bool high_quality;
    bool alpha;
    GLint format;
    int32_t bits;
  } cases[] = {
      {render_config_c::PACKING_DEFAULT, true, false, GL_RGB, 0},
      {render_config_c::PACKING_DEFAULT, true, true, GL_RGBA, 0},
      {render_config_c::PACKING_BEST_QUALITY, false, false, GL_RGB8, 24},
      {render_config_c::PACKING_BEST_QUALITY, false, true, GL_RGBA8, 32},
      {render_config_c::PACKING_OPTIMAL, true, false, GL_RGB8, 24},
      {render_config_c::PACKING_OPTIMAL, false, false, GL_RGB5, 16},
      {render_config_c::PACKING_OPTIMAL, true, true, GL_RGBA8, 32},
      {render_config_c::PACKING_OPTIMAL, false, true, GL_RGBA4, 16},
      {render_config_c::PACKING_SMALLEST_SIZE, true, false, GL_RGB5, 16},
      {render_config_c::PACKING_SMALLEST_SIZE, true, true, GL_RGBA4, 16},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.packing) << c.high_quality << c.alpha);
    // A fresh renderer per case, since its image cache would otherwise return the first texture
    // whatever the new packing.
    NewRenderer();
    renderer->texture_packing = c.packing;
    texture_c *texture =
        Image("rgb4x2.png", c.alpha ? "alpha4x2.png" : nullptr, false, c.high_quality);
    EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_INTERNAL_FORMAT), c.format);
    EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_HEIGHT), 2);
    // The unsized GL_RGB and GL_RGBA give the texture 0 bits, so its memory size is 0 as well.
    EXPECT_EQ(texture->GetBits(), c.bits);
    EXPECT_EQ(texture->HasAlpha(), c.alpha);
    // Mipmapped 4 x 2 levels count 4 x 2 + 2 x 1 texels, and the count stops when the height
    // reaches 0: 10 texels, so 30 bytes at 24 bits and 20 at 16.
    EXPECT_EQ(texture->GetMemorySize(), (4 * 2 + 2 * 1 + 1 * 0) * c.bits / 8);
  }
}

TEST_F(gl_texture_f, SidesMustBePowersOfTwoAfterShrinkingToTheMaximum) {
  struct {
    const char *file, *alpha;
    int32_t max, width, height;
  } cases[] = {
      {"rgb256x128.png", nullptr, 1024, 256, 128},
      {"rgb512x512.png", nullptr, 256, 256, 256},
      {"rgb300x300.png", nullptr, 256, 256, 256},
      {"rgb1024x256.png", nullptr, 512, 512, 256}, // each side on its own
      {"rgb512x512.png", "alpha512x512.png", 256, 256, 256},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    NewRenderer();
    // Lowered on the fresh renderer before the image is acquired, so the shrinking applies to this
    // texture.
    renderer->SetMaxTextureSize(c.max);
    // Passing 300 x 300 with a maximum of 256 gives 256 x 256, so a side is first shrunk to the
    // maximum and only then must be a power of two.
    texture_c *texture = Image(c.file, c.alpha);
    EXPECT_EQ(texture->GetWidth(), c.width);
    EXPECT_EQ(texture->GetHeight(), c.height);
    EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_WIDTH), c.width);
    EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_HEIGHT), c.height);
    EXPECT_EQ(texture->HasAlpha(), c.alpha != nullptr);
  }
  NewRenderer();
  // 100 x 100 is refused, and the message names the colour file.
  EXPECT_EQ(FatalErrorOf([&] { Image("rgb100x100.png"); }),
            "K7R_GL|" + Path("rgb100x100.png") + "|Incorrect texture size!");
  // A 4 x 1 colour picture with a 4 x 2 alpha picture is refused, and this message names the alpha
  // file instead.
  EXPECT_EQ(FatalErrorOf([&] { Image("rgb4x1.png", "alpha4x2.png"); }),
            "K7R_GL|" + Path("alpha4x2.png") + "|Inconsistent alpha texture size!");
  // Neither failed load leaves an entry in the image cache.
  EXPECT_EQ(renderer->GetImageCacheCount(), 0);
}

TEST_F(gl_texture_f, AlphaFileGivesTheFourthByteOrItsComplement) {
  image_c colour;
  // The reference colour bytes, three per pixel, which level 0 must hold unchanged next to the
  // alpha.
  files->DecodeAs(colour, "rgb4x2.png", -24);
  const uint8_t alpha[8] = {0, 64, 128, 255, 1, 2, 3, 4};
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted);
    NewRenderer(); // the cache keeps the first texture whatever the options
    std::vector<uint8_t> texels = Texels(Image("rgb4x2.png", "alpha4x2.png", inverted));
    for (int32_t i = 0; i < 8; i++) {
      EXPECT_EQ(texels[i * 4 + 0], colour.pixels[i * 3 + 0]) << i;
      EXPECT_EQ(texels[i * 4 + 1], colour.pixels[i * 3 + 1]) << i;
      EXPECT_EQ(texels[i * 4 + 2], colour.pixels[i * 3 + 2]) << i;
      // With inversion on, pixel 1's alpha of 64 must read back as 191.
      EXPECT_EQ(texels[i * 4 + 3], inverted ? 255 - alpha[i] : alpha[i]) << i;
    }
  }
}

// The quality flags and the caller's wishes must both ask for mipmaps or filtering before either
// is used.
TEST_F(gl_texture_f, MipmapsAndFiltersNeedTheWishAndTheConfiguration) {
  const uint8_t all = render_config_c::QUALITY_MIPMAPPING | render_config_c::QUALITY_FILTERING;
  struct {
    uint8_t quality;
    bool mipmapping, filtering;
    GLint min_filter, mag_filter;
    int32_t memory; // of the 8 x 4 picture at 24 bits
  } cases[] = {
      {all, true, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, (32 + 8 + 2) * 3},
      {all, true, false, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, (32 + 8 + 2) * 3},
      {all, false, true, GL_LINEAR, GL_LINEAR, 32 * 3},
      {render_config_c::QUALITY_FILTERING, true, true, GL_LINEAR, GL_LINEAR, 32 * 3},
      {render_config_c::QUALITY_MIPMAPPING, true, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST,
       (32 + 8 + 2) * 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.quality) << c.mipmapping << c.filtering);
    NewRenderer();
    renderer->quality_flags = c.quality;
    // Called directly rather than through Image, so that each case can pass its own mipmapping and
    // filtering wishes.
    texture_c *texture = renderer->AcquireImage(Path("rgb8x4.png").c_str(), nullptr, false,
                                                c.mipmapping, c.filtering, false);
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_MIN_FILTER), c.min_filter);
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_MAG_FILTER), c.mag_filter);
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_WRAP_T), GL_REPEAT);
    // The expected byte count alone tells whether the case expects mipmaps.
    bool mipmapped = c.memory != 32 * 3;
    // Level 2 of a mipmapped 8 x 4 texture is 2 x 1. Without mipmaps that level was never built,
    // and OpenGL reports width 0.
    EXPECT_EQ(LevelParameter(texture, 2, GL_TEXTURE_WIDTH), mipmapped ? 2 : 0);
    EXPECT_EQ(texture->GetMemorySize(), c.memory);
  }
  // Halving stops when the height reaches 0: a mipmapped 4 x 1 texture counts 4 texels.
  NewRenderer();
  texture_c *line = Image("rgb4x1.png");
  // OpenGL keeps each side at least 1, so level 2 of the 4 x 1 texture exists with width 1, while
  // the renderer's own count stopped after level 0.
  EXPECT_EQ(LevelParameter(line, 2, GL_TEXTURE_WIDTH), 1);
  EXPECT_EQ(line->GetBits(), 24);
  EXPECT_EQ(line->GetMemorySize(), 4 * 3);
}

TEST_F(gl_texture_f, RejectedSizedFormatIsRetriedUnsized) {
  gl_recorder_c recorder;
  // Set before the image is acquired, so the recorder makes the sized upload fail with
  // GL_INVALID_ENUM.
  recorder.upload_error = GL_INVALID_ENUM;
  texture_c *texture = Image("rgb4x1.png");
  // The alignment is set again before the unsized retry. Wrapping and filters follow only after an
  // upload succeeds, and the last call unbinds.
  EXPECT_EQ(recorder.calls,
            std::vector<std::string>({
                "glGenTextures(1)",
                "glBindTexture(GL_TEXTURE_2D, 1)",
                "glPixelStorei(GL_UNPACK_ALIGNMENT, 1)",
                "gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, 4, 1, GL_RGB, GL_UNSIGNED_BYTE)",
                "glPixelStorei(GL_UNPACK_ALIGNMENT, 1)",
                "gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, 4, 1, GL_RGB, GL_UNSIGNED_BYTE)",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT)",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT)",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR)",
                "glBindTexture(GL_TEXTURE_2D, 0)",
            }));
  // After the retry with unsized GL_RGB, the texture counts 0 bits and 0 bytes.
  EXPECT_EQ(texture->GetBits(), 0);
  EXPECT_EQ(texture->GetMemorySize(), 0);
  // Any other error is fatal, and the texture goes again.
  recorder.calls.clear();
  recorder.upload_error = GL_OUT_OF_MEMORY;
  EXPECT_EQ(FatalErrorOf([&] { Image("rgb4x2.png"); }), "K7R_GL|OpenGL|Out of memory!");
  // Texture name 2, made for rgb4x2.png, is deleted after the failure. Name 1 still belongs to the
  // first image.
  EXPECT_EQ(recorder.calls.back(), "glDeleteTextures(1, 2)");
  // Only the first image stays in the cache.
  EXPECT_EQ(renderer->GetImageCacheCount(), 1);
}

TEST_F(gl_texture_f, NewTexturesLeaveNoTextureBound) {
  gl_recorder_c recorder;
  texture_c *first = Image("rgb4x1.png");
  renderer->SetTexture(first, true);
  recorder.calls.clear();
  renderer->SetTexture(first, true);
  // The renderer remembers the bound texture and skips binding the same one again.
  EXPECT_TRUE(recorder.calls.empty());
  Image("rgb4x2.png"); // bound to be filled, then unbound
  EXPECT_EQ(recorder.calls.back(), "glBindTexture(GL_TEXTURE_2D, 0)");
  recorder.calls.clear();
  renderer->SetTexture(first, true);
  // Making a texture unbinds it, so binding the first texture again must really call
  // glBindTexture.
  EXPECT_EQ(recorder.calls.front(), "glBindTexture(GL_TEXTURE_2D, 1)");
  // A draw without a map after a texture was made draws with none, not with the new one.
  Image("rgb256x128.png");
  EXPECT_EQ(recorder.calls.back(), "glBindTexture(GL_TEXTURE_2D, 0)");
  recorder.calls.clear();
  renderer->SetNoTexture();
  // The renderer knows nothing is bound after a texture was made, so SetNoTexture has nothing to
  // send.
  EXPECT_TRUE(recorder.calls.empty());
  // The renderer frees its textures while its context exists: flares, specular maps, images.
  renderer->AcquireSpecularMap(1.0f);
  renderer->AcquireFlare(flare_params_c());
  recorder.calls.clear();
  renderer.reset();
  // Names follow creation order: 1 to 3 are the images, 4 is the specular map and 5 is the flare.
  // The list shows the flare going first, then the specular map, then the images from the newest.
  EXPECT_EQ(recorder.calls,
            std::vector<std::string>({"glDeleteTextures(1, 5)", "glDeleteTextures(1, 4)",
                                      "glDeleteTextures(1, 3)", "glDeleteTextures(1, 2)",
                                      "glDeleteTextures(1, 1)"}));
}

TEST_F(gl_texture_f, SpecularMapAndFlareTextures) {
  texture_c *specular = renderer->AcquireSpecularMap(1.0f);
  // The specular map is 64 on a side, in GL_RGB8, and its level 1 of 32 shows it is mipmapped.
  EXPECT_EQ(LevelParameter(specular, 0, GL_TEXTURE_WIDTH), 64);
  EXPECT_EQ(LevelParameter(specular, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
  EXPECT_EQ(LevelParameter(specular, 1, GL_TEXTURE_WIDTH), 32);
  std::vector<uint8_t> texels = Texels(specular);
  // Reads the first byte of each RGBA texel. The picture is grey, so one channel is enough.
  auto texel = [&](int32_t x, int32_t y) { return texels[size_t(y * 64 + x) * 4]; };
  EXPECT_EQ(texel(32, 32), 255);
  // At glossiness 1, 16 pixels from the centre (half the radius) gives 0.5 x 255, truncated to
  // 127.
  EXPECT_EQ(texel(48, 32), 127);
  EXPECT_EQ(texel(0, 32), 0);

  // Lowered before the flare is made, and the flare comes out 128 on a side.
  renderer->SetMaxTextureSize(128);
  texture_c *flare = renderer->AcquireFlare(flare_params_c());
  EXPECT_EQ(flare->GetWidth(), 128);
  EXPECT_EQ(LevelParameter(flare, 0, GL_TEXTURE_HEIGHT), 128);
  texels = Texels(flare);
  // The texel at (64, 64), the centre of the 128 x 128 flare.
  const uint8_t *centre = &texels[size_t(64 * 128 + 64) * 4];
  EXPECT_EQ(std::vector<uint8_t>(centre, centre + 3), std::vector<uint8_t>(3, 255));

  renderer->specular_map_size = 100;
  // A glossiness of 2 rather than 1, so that no cached map can answer and a new texture of the
  // refused size has to be made.
  EXPECT_EQ(FatalErrorOf([&] { renderer->AcquireSpecularMap(2.0f); }),
            "K7R_GL|SpecularMap|Incorrect texture size!");
  renderer->flare_size = 0;
  flare_params_c other;
  // Scale 2 makes this record differ from the default flare already in the cache, so the size of 0
  // is really tried.
  other.scale = 2.0f;
  EXPECT_EQ(FatalErrorOf([&] { renderer->AcquireFlare(other); }),
            "K7R_GL|Flare|Incorrect texture size!");
}

TEST_F(gl_texture_f, DumpInfoEndsWithTheCacheStatistics) {
  Image("rgb4x2.png");
  renderer->AcquireSpecularMap(3.0f);
  std::ostringstream out;
  renderer->DumpInfo(out);
  // 30 bytes and 16383 bytes (seven levels, 64 down to 1): 0 and 15 kb, but 16 kb together.
  std::string statistics = "\n\nImage Cache: 0 kb, 1 map(s)\n\"" + Path("rgb4x2.png") +
                           "\", 4x2x24, 0 kb, 1 hit(s)\n"
                           "\nSpecular Map Cache: 15 kb, 1 map(s)\n"
                           "Glossiness=3, 64x64x24, 15 kb, 1 hit(s)\n"
                           "\nFlare Cache: 0 kb, 0 map(s)\n"
                           "\nCache Total: 16 kb, 2 map(s)\n";
  std::string text = out.str();
  // Checked first, so that substr is never asked to start before the beginning of the text.
  ASSERT_GT(text.size(), statistics.size());
  // Only the end of the dump, the cache statistics, is compared. Whatever comes before it is left
  // unchecked.
  EXPECT_EQ(text.substr(text.size() - statistics.size()), statistics);
}

} // namespace
