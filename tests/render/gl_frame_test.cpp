// Whole frames drawn by scenes built in code, through a real OpenGL context on an X display
// (xvfb-run in headless runs), checked by the pixels they leave.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "gl_frame.h"
#include "scene/flare.h"
#include "scene/light.h"
#include "test_meshes.h"
#include "tests/image/image_files.h"
#include "tests/support/memory_files.h"

namespace {

TEST_F(gl_frame_f, LitSmoothSphereIsBrighterTowardItsLight) {
  material_c material;
  material.color.Set(1.0f, 1.0f, 1.0f);
  material.diffusion = 1.0f;
  material.flags = material_c::MATERIAL_SMOOTHING;
  Place(MakeSphere("sphere", 24, 32, 1.0f, material), 0.0f, true);
  // A point light to the left, as far in front as it is to the side.
  auto *light = new light_c("light");
  light->flags = light_c::LIGHT_POINT;
  light->color.Set(1.0f, 1.0f, 1.0f);
  light->intensity = 1.0f;
  light->position.Set(-10.0f, 0.0f, -10.0f);
  scene.lights.Append(light);
  Render();

  // Across the sphere's front, from the lit side to the side turned away, the grey darkens.
  const float xs[] = {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f};
  std::vector<int> reds;
  for (float x : xs) {
    SCOPED_TRACE(x);
    rgb_c pixel = PixelAt(x, 0.0f, -std::sqrt(1.0f - x * x));
    EXPECT_EQ(pixel.r, pixel.g); // white light on a white sphere
    EXPECT_EQ(pixel.r, pixel.b);
    if (!reds.empty()) {
      EXPECT_LT(pixel.r, reds.back());
    }
    reds.push_back(pixel.r);
  }
  EXPECT_GT(reds.front(), 200);
  EXPECT_EQ(reds.back(), 0);
  // Beside the sphere the background was cleared.
  rgb_c corner = PixelAt(-1.1f, 0.85f, 0.0f);
  EXPECT_EQ(corner.r, 0);
  EXPECT_EQ(corner.b, 255);
}

TEST_F(gl_frame_f, TexturedSquareShowsItsImage) {
  // A 2 x 2 picture (red, green / blue, white) read through the file layer from memory.
  image_files_c pictures;
  pictures.Convert("-size 1x1 xc:red xc:lime +append \\( -size 1x1 xc:blue xc:white +append "
                   "\\) -append picture.png");
  std::vector<uint8_t> png = pictures.Read("picture.png");
  memory_files_c files;
  files.files["picture.png"] = std::string(png.begin(), png.end());

  material_c material = Flat(1.0f, 1.0f, 1.0f);
  material.color_map.reset(
      new image_map_c(&renderer, "picture.png", nullptr, false, false, false, false));
  Place(MakeSquare("square", 1.0f, material), 0.0f);
  material.color_map.reset();
  Render();

  struct {
    const char *quarter;
    float x, y;
    int r, g, b;
  } cases[] = {
      {"top left", -0.5f, 0.5f, 255, 0, 0},
      {"top right", 0.5f, 0.5f, 0, 255, 0},
      {"bottom left", -0.5f, -0.5f, 0, 0, 255},
      {"bottom right", 0.5f, -0.5f, 255, 255, 255},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.quarter);
    rgb_c pixel = PixelAt(c.x, c.y, 0.0f);
    EXPECT_EQ(pixel.r, c.r);
    EXPECT_EQ(pixel.g, c.g);
    EXPECT_EQ(pixel.b, c.b);
  }
}

TEST_F(gl_frame_f, TransparentSquareBlendsWithTheOpaqueOneBehindIt) {
  // A large red square behind, a half transparent green one in front of its middle.
  Place(MakeSquare("back", 2.0f, Flat(1.0f, 0.0f, 0.0f)), 1.0f);
  material_c glass = Flat(0.0f, 1.0f, 0.0f);
  glass.transparency = 0.5f;
  Place(MakeSquare("front", 0.5f, glass), 0.0f);
  Render();

  rgb_c middle = PixelAt(0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(middle.r, 128, 1);
  EXPECT_NEAR(middle.g, 128, 1);
  EXPECT_EQ(middle.b, 0);
  rgb_c red = PixelAt(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 0);
}

TEST_F(gl_frame_f, LensFlareIsAnAdditiveGlowCentredOnItsLight) {
  auto *light = new light_c("Sun");
  light->flags = light_c::LIGHT_POINT;
  light->position.Set(0.6f, 0.3f, 2.0f);
  scene.lights.Append(light);
  // No flare colour, so no streaks: a white centre, the red-rimmed glow and the ring, all
  // turning about the centre. Sized on the screen: intensity 0.1 is 0.1 of the viewport's half
  // height, here 24 pixels.
  flare_params_c params;
  auto *flare = new flare_c("Sun");
  flare->parent = light;
  flare->intensity = 0.1f;
  flare->color_map.reset(new flare_map_c(&renderer, params));
  scene.objects.Append(flare);
  Render();

  vec3_c centre(0.6f, 0.3f, 2.0f);
  centre.Transform(camera->view_projection);
  const int cx = int(float(renderer.GetViewportX()) +
                     (centre.x / centre.z + 1.0f) * 0.5f * float(renderer.GetViewportWidth()));
  const int cy = int(float(renderer.GetViewportY()) +
                     (centre.y / centre.z + 1.0f) * 0.5f * float(renderer.GetViewportHeight()));
  // Added to the blue background: near white at the centre (the picture is shrunk from 256
  // pixels, which softens its peak), blue again beyond the picture.
  rgb_c middle = ScreenPixel(cx, cy);
  EXPECT_GT(middle.r, 200);
  EXPECT_GT(middle.g, 180);
  EXPECT_EQ(middle.b, 255);
  for (const auto &[dx, dy] : {std::pair{40, 0}, {-40, 0}, {0, 40}, {0, -40}}) {
    rgb_c outside = ScreenPixel(cx + dx, cy + dy);
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(outside.g, 0);
    EXPECT_EQ(outside.b, 255);
  }
  // The glow falls off alike on every side of the light's projected position.
  for (int distance : {4, 8, 12}) {
    SCOPED_TRACE(distance);
    rgb_c right = ScreenPixel(cx + distance, cy), left = ScreenPixel(cx - distance, cy);
    rgb_c up = ScreenPixel(cx, cy + distance), down = ScreenPixel(cx, cy - distance);
    EXPECT_LT(right.g, middle.g);
    for (const rgb_c &other : {left, up, down}) {
      EXPECT_NEAR(other.r, right.r, 12);
      EXPECT_NEAR(other.g, right.g, 12);
    }
  }
}

} // namespace
