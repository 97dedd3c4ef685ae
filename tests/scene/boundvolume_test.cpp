#include "scene/boundvolume.h"

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "scene/camera.h"

namespace {

// A box already in view space: corners copied as they are.
boundbox_c ViewSpaceBox(const vec3_c &min, const vec3_c &max) {
  boundbox_c box;
  box.Set(min, max);
  box.Transform(mat34_c());
  return box;
}

TEST(BoundBox, CornerOrderAndTransform) {
  boundbox_c box;
  for (const vec3_c &corner : box.corners)
    EXPECT_TRUE(corner.x == 0 && corner.y == 0 && corner.z == 0);
  box.Set(vec3_c(1, 2, 3), vec3_c(4, 5, 6));
  const float expected[8][3] = {{1, 2, 3}, {4, 2, 3}, {1, 5, 3}, {4, 5, 3},
                                {1, 2, 6}, {4, 2, 6}, {1, 5, 6}, {4, 5, 6}};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(box.corners[i].x, expected[i][0]) << i;
    EXPECT_EQ(box.corners[i].y, expected[i][1]) << i;
    EXPECT_EQ(box.corners[i].z, expected[i][2]) << i;
  }
  EXPECT_EQ(&box.GetMinCorner(), &box.corners[0]);
  EXPECT_EQ(&box.GetMaxCorner(), &box.corners[7]);

  box.Transform(mat34_c().SetTranslation(vec3_c(10, 0, 0)));
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(box.transformed[i].x, expected[i][0] + 10) << i;
  EXPECT_EQ(box.corners[0].x, 1.0f); // the corners themselves stay
}

TEST(BoundBox, Classify) {
  struct classify_case_c {
    const char *name;
    vec3_c min, max;
    int32_t incoming;
    float near_distance, far_distance;
    int32_t expected;
  };
  const classify_case_c cases[] = {
      {"inside everything", {-1, -1, 10}, {1, 1, 12}, 0, 1, 100, 0x7F},
      {"behind the near plane", {-1, -1, -5}, {1, 1, 0.5f}, 0, 1, 100, 0},
      {"straddles the left plane", {-12, -1, 10}, {1, 1, 12}, 0, 1, 100, 0x7D},
      {"straddles near and right", {-0.5f, -0.5f, 0.5f}, {8, 0.5f, 5}, 0, 1, 100, 0x7A},
      {"beyond the far plane", {-1, -1, 200}, {1, 1, 300}, 0, 1, 100, 0},
      {"far 0 means no far plane", {-1, -1, 200}, {1, 1, 300}, 0, 1, 0, 0x7F},
      {"far 0 with a straddled plane", {-12, -1, 10}, {1, 1, 12}, 0, 1, 0, 0x7D},
      {"entirely left", {-30, -1, 10}, {-20, 1, 12}, 0, 1, 100, 0},
      // A plane known to be inside is not tested again, and is reported inside.
      {"left known inside", {-30, -1, 10}, {-20, 1, 12}, 0x02, 1, 100, 0x7F},
      {"left known, top straddled", {-30, -1, 10}, {-20, 15, 12}, 0x02, 1, 100, 0x77},
  };
  for (const classify_case_c &c : cases) {
    SCOPED_TRACE(c.name);
    const boundbox_c box = ViewSpaceBox(c.min, c.max);
    EXPECT_EQ(box.Classify(c.incoming, c.near_distance, c.far_distance), c.expected);
  }
}

TEST(BoundBox, FullyInsideIncomingLooksAtNoCorner) {
  boundbox_c box;
  for (vec3_c &corner : box.transformed)
    corner.Set(NAN, NAN, NAN);
  EXPECT_EQ(box.Classify(0x7F, 1, 100), 0x7F);
  EXPECT_EQ(box.Classify(0x3E, 1, 100), 0); // NaN corners are inside no tested plane
}

TEST(BoundBox, ClassifiedThroughACameraProjection) {
  camera_c camera("Camera");
  camera.Update();
  camera.Project(320.0f, 240.0f, 1.0f);
  boundbox_c box;
  // Projected, the box's right edge (x = 3.6) is outside the right plane at z = 2, inside at 4.
  box.Set(vec3_c(0.5f, -0.5f, 2.0f), vec3_c(1.5f, 0.5f, 4.0f));
  box.Transform(camera.view_projection);
  EXPECT_EQ(box.Classify(0, 1.0f, 0.0f), 0x7B);
}

TEST(BoundBox, Dump) {
  const boundbox_c unit = ViewSpaceBox(vec3_c(-1, -1, -1), vec3_c(1, 1, 1));
  std::ostringstream out;
  unit.Dump(out);
  EXPECT_EQ(out.str(), "Minimum Corner: -1 -1 -1\nMaximum Corner: 1 1 1\nCenter: 0 0 0\n"
                       "Extent: 2x2x2\n");
  const boundbox_c offset = ViewSpaceBox(vec3_c(0, 1, 2), vec3_c(3, 2, 2.5f));
  out.str("");
  offset.Dump(out);
  EXPECT_EQ(out.str(), "Minimum Corner: 0 1 2\nMaximum Corner: 3 2 2.5\nCenter: 1.5 1.5 2.25\n"
                       "Extent: 3x1x0.5\n");
}

TEST(BoundRect, CornersAndClassify) {
  boundrect_c rect;
  rect.Set(vec3_c(-1, -1, 0), vec3_c(1, 1, 7));
  const float expected[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(rect.corners[i].x, expected[i][0]);
    EXPECT_EQ(rect.corners[i].y, expected[i][1]);
    EXPECT_EQ(rect.corners[i].z, 0.0f); // the depth is the minimum's
  }
  rect.Transform(mat34_c().SetTranslation(vec3_c(0, 0, 5)));
  EXPECT_EQ(rect.Classify(0, 1, 0), 0x7F);
  rect.Transform(mat34_c().SetTranslation(vec3_c(5, 0, 5)));
  EXPECT_EQ(rect.Classify(0, 1, 0), 0x7B); // straddles the right plane
  rect.Transform(mat34_c().SetTranslation(vec3_c(0, 0, -5)));
  EXPECT_EQ(rect.Classify(0, 1, 0), 0);
}

} // namespace
