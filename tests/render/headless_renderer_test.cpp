// The renderer without a display: its textures are records of what the OpenGL renderer would
// make from the same files, with the same errors; it queues visible items and draws nothing.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "files/fshell.h"
#include "recorded_gl_renderer.h"
#include "render/headless_renderer.h"
#include "scene/camera.h"
#include "scene/mesh.h"
#include "scene/sprite.h"
#include "tests/image/image_files.h"
#include "tests/support/fatal_error.h"

namespace {

using texture_c = renderer_c::texture_c;

// What a texture maker gave: its numbers, or the fatal error it raised.
template <class make_t> std::string Describe(make_t make) {
  // The texture is owned here so that it is deleted once it has been described.
  std::unique_ptr<texture_c> texture;
  std::string error = FatalErrorOf([&] { texture.reset(make()); });
  // When the maker raised a fatal error, the texture stays null and the error text is the
  // description.
  if (!texture)
    return error;
  std::ostringstream out;
  // Gives, for example, "8x4x24 126 bytes", or "8x4x32 alpha 128 bytes" when the texture has
  // alpha.
  out << texture->GetWidth() << 'x' << texture->GetHeight() << 'x' << texture->GetBits()
      << (texture->HasAlpha() ? " alpha " : " ") << texture->GetMemorySize() << " bytes";
  return out.str();
}

// The suite's pictures are generated once and shared, like the OpenGL texture tests' pictures.
class headless_f : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    files = std::make_unique<image_files_c>();
    for (const char *size : {"8x4", "4x1", "100x100", "256x128"})
      files->Convert(std::string("-size ") + size + " gradient:#ff8000-#0040c0 rgb" + size +
                     ".png");
    files->Convert("-size 8x4 gradient: -depth 8 -type Grayscale alpha8x4.png");
  }
  static void TearDownTestSuite() { files.reset(); }
  static std::unique_ptr<image_files_c> files;
};

std::unique_ptr<image_files_c> headless_f::files;

// The headless renderer and the recorded OpenGL renderer make textures from the same file with the
// same settings, and both must give the same description or error.
TEST_F(headless_f, TexturesRecordWhatTheOpenGLRendererMakes) {
  struct {
    const char *what;
    const char *file, *alpha;
    uint8_t packing, quality;
    bool high_quality;
    std::string expected; // from the headless renderer; the OpenGL one must agree
  } cases[] = {
      {"default packing", "rgb8x4.png", nullptr, 0, 0x0E, false, "8x4x0 0 bytes"},
      {"best quality, mipmaps", "rgb8x4.png", nullptr, 1, 0x0E, false, "8x4x24 126 bytes"},
      {"best quality, no mipmaps", "rgb8x4.png", nullptr, 1, 0x04, false, "8x4x24 96 bytes"},
      {"RGBA counts 24 as 32", "rgb8x4.png", "alpha8x4.png", 1, 0, false, "8x4x32 alpha 128 bytes"},
      {"optimal without high quality", "rgb256x128.png", nullptr, 2, 0, false,
       "256x128x16 65536 bytes"},
      {"optimal with high quality", "rgb4x1.png", nullptr, 2, 0, true, "4x1x24 12 bytes"},
      {"not a power of two", "rgb100x100.png", nullptr, 0, 0x0E, false,
       "K7R_GL|" + files->Path("rgb100x100.png") + "|Incorrect texture size!"},
      {"alpha of another size", "rgb4x1.png", "alpha8x4.png", 0, 0x0E, false,
       "K7R_GL|" + files->Path("alpha8x4.png") + "|Inconsistent alpha texture size!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ifsfile_c file(files->Path(c.file).c_str());
    std::string alpha = c.alpha ? files->Path(c.alpha) : "";
    // Sets the packing and quality on whichever renderer it is given, so both renderers see
    // identical settings.
    auto make = [&](renderer_c &renderer) {
      renderer.texture_packing = c.packing;
      renderer.quality_flags = c.quality;
      return Describe([&] {
        return renderer.CreateTexture(file, c.alpha ? alpha.c_str() : nullptr, false, true, true,
                                      c.high_quality);
      });
    };
    headless_renderer_c headless;
    EXPECT_EQ(make(headless), c.expected);
    // Made before the OpenGL renderer, so it outlives that renderer and records its calls.
    gl_recorder_c recorder;
    recorded_gl_renderer_c gl_renderer;
    EXPECT_EQ(make(gl_renderer), c.expected);
  }
}

// The specular map and the flare are refused unless their configured size is a power of two, 0
// included.
TEST_F(headless_f, PictureTexturesNeedAPowerOfTwoSize) {
  struct {
    int32_t size;
    std::string specular_map, flare;
  } cases[] = {
      {64, "64x64x24 16383 bytes", "64x64x24 16383 bytes"},
      {100, "K7R_GL|SpecularMap|Incorrect texture size!", "K7R_GL|Flare|Incorrect texture size!"},
      {0, "K7R_GL|SpecularMap|Incorrect texture size!", "K7R_GL|Flare|Incorrect texture size!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    headless_renderer_c renderer;
    renderer.texture_packing = render_config_c::PACKING_BEST_QUALITY;
    renderer.specular_map_size = renderer.flare_size = c.size;
    EXPECT_EQ(Describe([&] { return renderer.CreateSpecularMapTexture(4.0f); }), c.specular_map);
    EXPECT_EQ(Describe([&] { return renderer.CreateFlareTexture(flare_params_c()); }), c.flare);
  }
}

TEST_F(headless_f, QueuesVisibleItemsAndFlushesThemAwayAtTheEndOfAFrame) {
  headless_renderer_c renderer;
  // The headless renderer reports a 640 x 480 screen.
  EXPECT_EQ(renderer.GetWidth(), 640);
  EXPECT_EQ(renderer.GetHeight(), 480);
  camera_c camera("camera");
  camera.Update();
  camera.Project(320.0f, 240.0f, 1.0f);
  renderer.SetScene(nullptr, &camera, nullptr);

  mesh_c mesh("mesh");
  // A box around depth 10, transformed with the camera's view-projection before it is queued.
  mesh.Set(vec3_c(-1.0f, -1.0f, 9.0f), vec3_c(1.0f, 1.0f, 11.0f));
  mesh.Transform(camera.view_projection);
  sprite_c sprite("sprite");
  renderer.AddVisibleMesh(&mesh);
  renderer.AddVisibleSprite(&sprite);
  EXPECT_EQ(renderer.GetMeshCount(), 1);
  EXPECT_EQ(renderer.GetSpriteCount(), 1);
  // Ending the frame empties both queues.
  renderer.EndFrame();
  EXPECT_EQ(renderer.GetMeshCount(), 0);
  EXPECT_EQ(renderer.GetSpriteCount(), 0);
}

} // namespace
