// Screen processes in whole frames: fades and blends change every pixel as their colour says,
// and a grid over a textured floor shows the texture receding to the horizon.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "gl_frame.h"
#include "loaders/primitive_file.h"
#include "scene/grid.h"
#include "scene/process.h"
#include "test_meshes.h"
#include "tests/image/image_files.h"
#include "tests/support/memory_files.h"

namespace {

class process_frame_f : public gl_frame_f {
protected:
  // A red square in the middle over a backdrop whose channels are 204, 102 and 51.
  process_frame_f() {
    scene.backdrop_color.Set(0.8f, 0.4f, 0.2f);
    Place(MakeSquare("square", 0.5f, Flat(1.0f, 0.0f, 0.0f)), 0.0f);
  }
  // The largest difference between a channel of the frame and the one the formula makes of the
  // same channel of the frame before.
  template <class formula_t>
  static int Worst(const std::vector<uint8_t> &before, const std::vector<uint8_t> &after,
                   formula_t formula) {
    int worst = 0;
    for (size_t i = 0; i < before.size(); i++)
      worst = std::max(worst, std::abs(int(after[i]) - int(std::lround(formula(before[i])))));
    return worst;
  }
};

TEST_F(process_frame_f, FadesMultiplyAndBlendsMixEveryPixel) {
  Render();
  const std::vector<uint8_t> plain = Frame();
  ASSERT_EQ(PixelAt(0.0f, 0.0f, 0.0f).r, 255);
  ASSERT_EQ(PixelAt(-1.0f, 0.8f, 0.0f).g, 102);

  struct {
    const char *name;
    process_c *process;
    double (*formula)(uint8_t channel);
    int tolerance;
  } cases[] = {
      {"fade 1 leaves the frame", new multiply_c("f", vec3_c(1, 1, 1)),
       [](uint8_t c) { return double(c); }, 0},
      {"fade 0 makes it black", new multiply_c("f", vec3_c(0, 0, 0)), [](uint8_t) { return 0.0; },
       0},
      {"fade 0.5 halves it", new multiply_c("f", vec3_c(0.5f, 0.5f, 0.5f)),
       [](uint8_t c) { return c * 0.5; }, 1},
      {"white at alpha 0.25 over it", new blend_c("b", vec3_c(1, 1, 1), 0.25f),
       [](uint8_t c) { return 0.25 * 255 + 0.75 * c; }, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    scene.post_processes.Append(c.process);
    Render();
    EXPECT_LE(Worst(plain, Frame(), c.formula), c.tolerance);
    scene.post_processes.Remove(c.process);
    delete c.process;
  }
}

TEST_F(process_frame_f, AGridOverATexturedFloorRecedesToTheHorizon) {
  // The floor y = -1, one unit below the camera, striped across z: the picture's two rows, white
  // and black, one unit each (a planar mapping along y over 2 units; no filtering, no mipmaps).
  image_files_c pictures;
  pictures.Convert("-size 2x1 xc:white \\( -size 2x1 xc:black \\) -append stripes.png");
  std::vector<uint8_t> png = pictures.Read("stripes.png");
  memory_files_c files;
  files.files["stripes.png"] = std::string(png.begin(), png.end());
  files.files["floor.rto"] = "RTOBJECT\nPlane A=0 B=1 C=0 D=1\n"
                             "ColorMap stripes.png MIPMAPPING=0 FILTERING=0\n"
                             "Mapping PLANAR SIZE={2 2 2}\n";
  scene.pre_processes.Append(
      new grid_c("floor", &scene, 64, 96,
                 std::unique_ptr<rt_object_c>(LoadRtObject("floor.rto", &renderer)), 0.0f));
  scene.objects.DeleteAll();
  Render();

  // The stripes change colour where the floor's z is a whole number k. From the camera at
  // z = -3 that is k + 3 ahead and one unit down: y = -3.2 / (k + 3) on the screen.
  const int width = renderer.GetViewportWidth(), height = renderer.GetViewportHeight();
  auto edge = [&](int k) { return 0.5 * height * (1.0 - 3.2 / (k + 3)); };
  std::vector<int> edges; // where the colour changes up the middle column, below the horizon
  bool white = ScreenPixel(width / 2, 0).r > 128;
  for (int y = 1; y < int((edge(12) + edge(13)) / 2); y++) {
    const rgb_c pixel = ScreenPixel(width / 2, y);
    EXPECT_TRUE(pixel.r == pixel.g && pixel.g == pixel.b && (pixel.r == 0 || pixel.r == 255))
        << "row " << y;
    if ((pixel.r > 128) != white) {
      edges.push_back(y);
      white = !white;
    }
  }
  ASSERT_EQ(edges.size(), 12u) << ::testing::PrintToString(edges);
  for (int k = 1; k <= 12; k++) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(edges[size_t(k - 1)], edge(k), 2.0);
    if (k >= 3) {
      // No stripe is wider on the screen than the one before it.
      EXPECT_LE(edges[size_t(k - 1)] - edges[size_t(k - 2)],
                edges[size_t(k - 2)] - edges[size_t(k - 3)]);
    }
  }
}

} // namespace
