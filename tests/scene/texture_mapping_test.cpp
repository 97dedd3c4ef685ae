#include "scene/texture_mapping.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

const int32_t PLANAR = texture_mapping_c::MAPPING_PLANAR;
const int32_t CYLINDRICAL = texture_mapping_c::MAPPING_CYLINDRICAL;
const int32_t SPHERICAL = texture_mapping_c::MAPPING_SPHERICAL;
const int32_t CUBIC = texture_mapping_c::MAPPING_CUBIC;
const int32_t X = texture_mapping_c::MAPPING_AXIS_X;
const int32_t Y = texture_mapping_c::MAPPING_AXIS_Y;
const int32_t Z = texture_mapping_c::MAPPING_AXIS_Z;

texture_mapping_c Mapping(int32_t flags, vec3_c size = vec3_c(1, 1, 1), vec3_c center = vec3_c(),
                          float width_wrap = 1.0f, float height_wrap = 1.0f) {
  texture_mapping_c mapping;
  mapping.flags = flags;
  mapping.size = size;
  mapping.center = center;
  mapping.width_wrap = width_wrap;
  mapping.height_wrap = height_wrap;
  return mapping;
}

// Maps the points as the corners of one face. The coordinates start out as 7 so that a corner
// left unwritten shows.
std::vector<mapcoord_c> Map(const texture_mapping_c &mapping, const std::vector<vec3_c> &points) {
  std::vector<mapcoord_c> coords(points.size(), mapcoord_c{7.0f, 7.0f});
  std::vector<mapped_corner_c> corners;
  for (size_t i = 0; i < points.size(); i++)
    corners.push_back({&points[i], &coords[i]});
  MapCorners(mapping, corners.data(), int32_t(corners.size()));
  return coords;
}

struct point_case_c {
  const char *name;
  texture_mapping_c mapping;
  vec3_c point;
  float u, v;
};

void ExpectPointCases(const std::vector<point_case_c> &cases) {
  for (const point_case_c &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<mapcoord_c> coords = Map(c.mapping, {c.point});
    EXPECT_NEAR(coords[0].u, c.u, 1e-5f);
    EXPECT_NEAR(coords[0].v, c.v, 1e-5f);
  }
}

TEST(MapCorners, PlanarProjectsAlongTheAxisAndIgnoresTheWraps) {
  // Size (2, 4, 8), centre (1, 1, 1) and the point (2, 2, 2): delta (1, 1, 1).
  const vec3_c size(2, 4, 8), center(1, 1, 1), point(2, 2, 2);
  ExpectPointCases({
      // u = 0.5 + dx / sx = 0.5 + 0.25, v = 0.5 - dz / sz = 0.5 + 0.25; y does not count.
      {"y axis, unit size", Mapping(PLANAR | Y), vec3_c(0.25f, 9, -0.25f), 0.75f, 0.75f},
      // u = 0.5 + 1/8, v = 0.5 - 1/4.
      {"x axis", Mapping(PLANAR | X, size, center, 3, 5), point, 0.625f, 0.25f},
      // u = 0.5 + 1/2, v = 0.5 - 1/8.
      {"y axis", Mapping(PLANAR | Y, size, center, 3, 5), point, 1.0f, 0.375f},
      // u = 0.5 + 1/2, v = 0.5 - 1/4.
      {"z axis", Mapping(PLANAR | Z, size, center, 3, 5), point, 1.0f, 0.25f},
  });
}

TEST(MapCorners, CylindricalGoesAroundTheAxis) {
  // u = (1 - theta / 2 pi) W with W = 2; the height wrap 5 is not used.
  ExpectPointCases({
      // theta = A(-dx, dz) = A(0, 1) = 0: u = W; v = 0.5 - dy / sy.
      {"y axis, ahead", Mapping(CYLINDRICAL | Y, vec3_c(1, 1, 1), vec3_c(), 2, 5), vec3_c(0, 0, 1),
       2.0f, 0.5f},
      // A(1, 0): q = 0 and p > 0 gives -pi/2, u = 1.25 W.
      {"y axis, left", Mapping(CYLINDRICAL | Y, vec3_c(1, 1, 1), vec3_c(), 2, 5), vec3_c(-1, 0, 0),
       2.5f, 0.5f},
      // A(0, -1) = pi - atan(-0) = pi: u = 0.5 W; v = 0.5 - 0.5 / 2.
      {"y axis, behind", Mapping(CYLINDRICAL | Y, vec3_c(1, 2, 1), vec3_c(), 2, 5),
       vec3_c(0, 0.5f, -1), 1.0f, 0.25f},
      // A(-1, 1) = -atan(-1) = pi/4: u = (1 - 1/8) W.
      {"y axis, diagonal", Mapping(CYLINDRICAL | Y, vec3_c(1, 1, 1), vec3_c(), 2, 5),
       vec3_c(1, 0, 1), 1.75f, 0.5f},
      // The centre moves the axis: delta (0, 0, 1) as in the first case.
      {"y axis, off centre", Mapping(CYLINDRICAL | Y, vec3_c(1, 1, 1), vec3_c(3, 0, 3), 2, 5),
       vec3_c(3, 0, 4), 2.0f, 0.5f},
      // On the axis A(0, 0) = 0; v = 0.5 - 3.
      {"y axis, on the axis", Mapping(CYLINDRICAL | Y, vec3_c(1, 1, 1), vec3_c(), 2, 5),
       vec3_c(0, 3, 0), 2.0f, -2.5f},
      // theta = A(dz, -dy) = A(0, 1) = 0; v = 0.5 - dx / sx = 0.5 - 0.5 / 2.
      {"x axis, below", Mapping(CYLINDRICAL | X, vec3_c(2, 1, 1), vec3_c(), 2, 5),
       vec3_c(0.5f, -1, 0), 2.0f, 0.25f},
      // A(1, 0) = -pi/2: u = 1.25 W.
      {"x axis, ahead", Mapping(CYLINDRICAL | X, vec3_c(1, 1, 1), vec3_c(), 2, 5), vec3_c(0, 0, 1),
       2.5f, 0.5f},
      // theta = A(-dx, -dy) = A(0, 1) = 0; v = 0.5 - dz / sz = 0.5 - 0.5 / 2.
      {"z axis, below", Mapping(CYLINDRICAL | Z, vec3_c(1, 1, 2), vec3_c(), 2, 5),
       vec3_c(0, -1, 0.5f), 2.0f, 0.25f},
      // A(-1, 0) = pi/2: u = 0.75 W.
      {"z axis, right", Mapping(CYLINDRICAL | Z, vec3_c(1, 1, 1), vec3_c(), 2, 5), vec3_c(1, 0, 0),
       1.5f, 0.5f},
  });
}

TEST(MapCorners, SphericalGivesLongitudeAndLatitude) {
  // W = 2, H = 3: u = (1 - theta / 2 pi) W, v = (0.5 - phi / pi) H.
  ExpectPointCases({
      // (a, b, c) = (-dx, dy, dz) = (0, 1, 1): theta = A(0, 1) = 0, phi = atan(1 / 1) = pi/4.
      {"y axis, 45 degrees up", Mapping(SPHERICAL | Y, vec3_c(1, 1, 1), vec3_c(), 2, 3),
       vec3_c(0, 1, 1), 2.0f, 0.75f},
      // (0, 2, 0): a and c are 0, phi = pi/2, theta = 0.
      {"y axis, north pole", Mapping(SPHERICAL | Y, vec3_c(1, 1, 1), vec3_c(), 2, 3),
       vec3_c(0, 2, 0), 2.0f, 0.0f},
      // phi = -pi/2: v = H.
      {"y axis, south pole", Mapping(SPHERICAL | Y, vec3_c(1, 1, 1), vec3_c(), 2, 3),
       vec3_c(0, -2, 0), 2.0f, 3.0f},
      // (-1, 0, 0): theta = A(-1, 0) = pi/2, u = 0.75 W; phi = atan(0) = 0, v = 0.5 H.
      {"y axis, equator", Mapping(SPHERICAL | Y, vec3_c(1, 1, 1), vec3_c(), 2, 3), vec3_c(1, 0, 0),
       1.5f, 1.5f},
      // The size does not matter; the centre does: delta (0, 1, 1) again.
      {"y axis, off centre", Mapping(SPHERICAL | Y, vec3_c(5, 6, 7), vec3_c(1, 1, 1), 2, 3),
       vec3_c(1, 2, 2), 2.0f, 0.75f},
      // (a, b, c) = (dz, dx, -dy) = (0, 1, 1).
      {"x axis", Mapping(SPHERICAL | X, vec3_c(1, 1, 1), vec3_c(), 2, 3), vec3_c(1, -1, 0), 2.0f,
       0.75f},
      // (a, b, c) = (-dx, dz, -dy) = (0, 1, 1).
      {"z axis", Mapping(SPHERICAL | Z, vec3_c(1, 1, 1), vec3_c(), 2, 3), vec3_c(0, -1, 1), 2.0f,
       0.75f},
      // (0, -1, 0): the south pole of the z axis.
      {"z axis, pole", Mapping(SPHERICAL | Z, vec3_c(1, 1, 1), vec3_c(), 2, 3), vec3_c(0, 0, -1),
       2.0f, 3.0f},
  });
}

TEST(MapCorners, AMappingOfNoKnownTypeOrAxisGivesZero) {
  ExpectPointCases({
      {"no type", Mapping(Y), vec3_c(1, 2, 3), 0.0f, 0.0f},
      {"two types", Mapping(PLANAR | CYLINDRICAL | Y), vec3_c(1, 2, 3), 0.0f, 0.0f},
      {"no axis", Mapping(PLANAR), vec3_c(1, 2, 3), 0.0f, 0.0f},
      {"two axes", Mapping(SPHERICAL | X | Z), vec3_c(1, 2, 3), 0.0f, 0.0f},
  });
}

struct face_case_c {
  const char *name;
  texture_mapping_c mapping;
  std::vector<vec3_c> points;
  std::vector<float> u, v; // v empty when only u is checked
};

void ExpectFaceCases(const std::vector<face_case_c> &cases) {
  for (const face_case_c &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<mapcoord_c> coords = Map(c.mapping, c.points);
    for (size_t i = 0; i < c.points.size(); i++) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(coords[i].u, c.u[i], 1e-5f);
      if (!c.v.empty()) {
        EXPECT_NEAR(coords[i].v, c.v[i], 1e-5f);
      }
    }
  }
}

// Around the y axis the seam lies where -dx > 0 and dz = 0: u runs from 0.25 W on one side to
// 1.25 W on the other. With theta = A(-dx, dz) and u = (1 - theta / 2 pi) W:
//   (-1, 0, 0.1):  theta = -atan(10)        = -1.4711277, u = 1.2341372 W
//   (-1, 0, -0.1): theta = pi - atan(-10)   =  4.6127203, u = 0.2658628 W
//   (-1, 0, 0.2):  theta = -atan(5)         = -1.3734008, u = 1.2185835 W
//   (1, 0, 1):     theta = pi/4,                           u = 0.875 W
//   (-1, 0, 1):    theta = -pi/4,                          u = 1.125 W
//   (-1, 0, -1):   theta = pi - atan(-1)    =  5 pi/4,    u = 0.375 W
//   (-3.9, 0, -1): theta = pi - atan(-3.9)  =  4.4613863, u = 0.2899483 W
TEST(MapCorners, CylindricalAndSphericalFacesAcrossTheSeamRunOn) {
  const texture_mapping_c cylinder = Mapping(CYLINDRICAL | Y);
  ExpectFaceCases({
      // 0.2659 - 1.2341 = -0.968: the second corner moves up by W; the rest stay close.
      {"second corner across",
       cylinder,
       {vec3_c(-1, 0, 0.1f), vec3_c(-1, 0, -0.1f), vec3_c(-1, 0, 0.2f)},
       {1.2341372f, 1.2658628f, 1.2185835f},
       {}},
      // The same with W = 2: u doubles and the move is by W.
      {"second corner across, W = 2",
       Mapping(CYLINDRICAL | Y, vec3_c(1, 1, 1), vec3_c(), 2, 1),
       {vec3_c(-1, 0, 0.1f), vec3_c(-1, 0, -0.1f), vec3_c(-1, 0, 0.2f)},
       {2.4682745f, 2.5317255f, 2.4371670f},
       {}},
      // 0.875 - 0.2659 and 1.2341 - 0.875 are small; last to first, 0.2659 - 1.2341, moves the
      // first corner up.
      {"first corner across",
       cylinder,
       {vec3_c(-1, 0, -0.1f), vec3_c(1, 0, 1), vec3_c(-1, 0, 0.1f)},
       {1.2658628f, 0.875f, 1.2341372f},
       {}},
      // 1.125 - 0.29 = 0.835 reaches the threshold: the second corner moves down.
      {"just over the threshold",
       cylinder,
       {vec3_c(-3.9f, 0, -1), vec3_c(-1, 0, 1), vec3_c(-1, 0, -1)},
       {0.2899483f, 0.125f, 0.375f},
       {}},
      // Differences 0.75, -0.25 and -0.5 stay below 0.8125.
      {"a three-quarter turn stays",
       cylinder,
       {vec3_c(-1, 0, -1), vec3_c(-1, 0, 1), vec3_c(1, 0, 1)},
       {0.375f, 1.125f, 0.875f},
       {}},
      // Around y the spherical longitude is the cylindrical one.
      {"spherical",
       Mapping(SPHERICAL | Y),
       {vec3_c(-1, 0, 0.1f), vec3_c(-1, 0, -0.1f), vec3_c(-1, 0, 0.2f)},
       {1.2341372f, 1.2658628f, 1.2185835f},
       {}},
      // Planar coordinates are never moved: u = 0.5 + dx gives 0, 1, 0.5.
      {"planar",
       Mapping(PLANAR | Y),
       {vec3_c(-0.5f, 0, 0), vec3_c(0.5f, 0, 0), vec3_c(0, 0, 1)},
       {0.0f, 1.0f, 0.5f},
       {}},
  });
}

// Planar on x: u = 0.5 + z, v = 0.5 - y; on y: u = 0.5 + x, v = 0.5 - z; on z: u = 0.5 + x,
// v = 0.5 - y (unit size, centre 0). The normal is (p1 - p0) x (p2 - p0).
TEST(MapCorners, CubicMapsEachFaceAsPlanarAlongItsNormal) {
  const texture_mapping_c cubic = Mapping(CUBIC | Y);
  ExpectFaceCases({
      {"in the plane z = 3",
       cubic,
       {vec3_c(0, 0, 3), vec3_c(1, 0, 3), vec3_c(0, 1, 3)},
       {0.5f, 1.5f, 0.5f},
       {0.5f, 0.5f, -0.5f}},
      {"in the plane x = 2",
       cubic,
       {vec3_c(2, 0, 0), vec3_c(2, 1, 0), vec3_c(2, 0, 1)},
       {0.5f, 0.5f, 1.5f},
       {0.5f, -0.5f, 0.5f}},
      // A cell of four corners: normal (0, -1, 0); the fourth corner is mapped too.
      {"a cell in the plane y = 1",
       Mapping(CUBIC | X),
       {vec3_c(0, 1, 0), vec3_c(1, 1, 0), vec3_c(1, 1, 1), vec3_c(0, 1, 1)},
       {0.5f, 1.5f, 1.5f, 0.5f},
       {0.5f, 0.5f, -0.5f, -0.5f}},
      // Normal (-1, 0, -1): z wins a tie with x.
      {"z against x",
       cubic,
       {vec3_c(0, 0, 0), vec3_c(0, 1, 0), vec3_c(1, 0, -1)},
       {0.5f, 0.5f, 1.5f},
       {0.5f, -0.5f, 0.5f}},
      // Normal (1, 1, 0): x is not larger than y, so y.
      {"x against y",
       Mapping(CUBIC | Z),
       {vec3_c(0, 0, 0), vec3_c(0, 0, 1), vec3_c(1, -1, 0)},
       {0.5f, 0.5f, 1.5f},
       {0.5f, -0.5f, 0.5f}},
      // Normal (2, 1, 0): x.
      {"x over y",
       cubic,
       {vec3_c(0, 0, 0), vec3_c(0, 0, 1), vec3_c(1, -2, 0)},
       {0.5f, 1.5f, 0.5f},
       {0.5f, 0.5f, 2.5f}},
  });
}

} // namespace
