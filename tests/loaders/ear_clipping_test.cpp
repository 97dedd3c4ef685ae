// Ear clipping: concave outlines, outlines with holes joined by a seam, collinear corners and
// outlines in any plane come out as triangles that cover the polygon exactly and face its way;
// degenerate and hostile outlines still give n - 2 triangles, and quickly.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "loaders/ear_clipping.h"
#include "tests/loaders/polygon_cover.h"

namespace {

using point_c = ear_clipping_c::point_c;
using outline_c = std::vector<std::array<double, 2>>;

// The triangles of the polygon; each is three different corners in the polygon's cyclic order.
std::vector<int32_t> Clip(const std::vector<point_c> &corners) {
  std::vector<int32_t> triangles;
  ear_clipping_c().Triangulate(corners, triangles);
  const int32_t n = int32_t(corners.size());
  EXPECT_EQ(triangles.size(), size_t(3 * (n - 2)));
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const int32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n || a == b || b == c || a == c) {
      ADD_FAILURE() << "triangle " << i / 3 << " is not three corners";
      break;
    }
    if ((b - a + n) % n + (c - b + n) % n + (a - c + n) % n != n) {
      ADD_FAILURE() << "triangle " << i / 3 << " goes against the polygon's order";
      break;
    }
  }
  return triangles;
}

void ExpectClippedCover(const std::vector<point_c> &corners) {
  const std::vector<int32_t> triangles = Clip(corners);
  auto of = [&](int32_t i) { return cover_point_c{corners[i].x, corners[i].y, corners[i].z}; };
  std::vector<cover_point_c> polygon;
  for (size_t i = 0; i < corners.size(); i++)
    polygon.push_back(of(int32_t(i)));
  std::vector<cover_triangle_c> covering;
  for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    covering.push_back({of(triangles[i]), of(triangles[i + 1]), of(triangles[i + 2])});
  ExpectCover(polygon, covering);
}

// An outline in the plane put into space: turned about two axes and moved, or laid into a plane
// of the axes, facing either way.
struct placement_c {
  const char *name;
  double heading, pitch;
  bool mirrored;
};

std::vector<point_c> Place(const outline_c &outline, const placement_c &placement) {
  const double ch = std::cos(placement.heading), sh = std::sin(placement.heading);
  const double cp = std::cos(placement.pitch), sp = std::sin(placement.pitch);
  std::vector<point_c> corners;
  for (const auto &p : outline) {
    const double x = p[0], y = placement.mirrored ? -p[1] : p[1];
    // Pitch about x, then heading about y, then away from the origin.
    const double y1 = y * cp, z1 = y * sp;
    corners.push_back({x * ch + z1 * sh + 3.25, y1 - 1.5, -x * sh + z1 * ch + 7});
  }
  return corners;
}

const placement_c placements[] = {
    {"in the xy plane", 0, 0, false},
    {"in the xz plane, mirrored", 0, std::acos(-1) / 2, true},
    {"turned", 0.7, 1.1, false},
    {"turned, mirrored", 2.3, -0.4, true},
};

// A square with a square hole, joined by a seam from the outer corner (0, 0) to the hole's
// corner (1, 1), as modellers store a hole in one polygon: both ends of the seam appear twice.
const outline_c keyhole = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0},
                           {1, 1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}};

TEST(ear_clipping, ConcaveAndCollinearOutlinesAreCoveredExactlyInAnyPlane) {
  const struct {
    const char *name;
    outline_c outline;
  } cases[] = {
      {"convex quad", {{0, 0}, {3, 0.5}, {2.5, 2}, {-0.5, 1.5}}},
      {"L", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}},
      {"arrow", {{0, 0}, {4, 2}, {0, 4}, {1, 2}}},
      {"clockwise L", {{0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}, {0, 0}}},
      // Corners in line with their neighbours: no triangle may come out without area.
      {"square with edge midpoints",
       {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
      {"comb",
       {{0, 0},
        {5, 0},
        {5, 3},
        {4, 3},
        {4, 1},
        {3, 1},
        {3, 3},
        {2, 3},
        {2, 1},
        {1, 1},
        {1, 3},
        {0, 3}}},
      {"keyhole", keyhole},
      {"triangle in a triangle", {{0, 0}, {6, 0}, {3, 5}, {0, 0}, {2, 1}, {3, 3}, {4, 1}, {2, 1}}},
      // A reflex corner of the outline lies close to the seam.
      {"keyhole in a notched square",
       {{0, 0},
        {2, 0},
        {2, 0.8},
        {2.2, 0},
        {4, 0},
        {4, 4},
        {0, 4},
        {0, 0},
        {1, 1},
        {1, 3},
        {3, 3},
        {3, 1},
        {1, 1}}},
  };
  for (const auto &c : cases)
    for (const placement_c &placement : placements) {
      SCOPED_TRACE(std::string(c.name) + ", " + placement.name);
      ExpectClippedCover(Place(c.outline, placement));
    }
}

// Outlines that are star-shaped about the origin, some with a star-shaped hole joined by a seam
// along the ray of angle 0, at random in random planes. Corners are at least 1.5 from the origin
// and at most 0.2 of a turn apart, so the outline keeps more than 1.5 cos 36 degrees (1.2) away
// from the origin, and holes stay within 0.9.
TEST(ear_clipping, RandomConcaveOutlinesAndHolesAreCoveredExactly) {
  std::mt19937 random(18);
  std::uniform_real_distribution<double> unit(0, 1);
  const double pi = std::acos(-1);
  auto star = [&](int n, double low, double high) {
    outline_c outline;
    for (int i = 0; i < n; i++) {
      const double angle = 2 * pi * (i + 0.8 * unit(random)) / n;
      const double radius = low + (high - low) * unit(random);
      outline.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return outline;
  };
  for (int round = 0; round < 300; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    outline_c outline =
        star(round % 2 ? 9 + int(unit(random) * 40) : 4 + int(unit(random) * 40), 1.5, 4);
    if (round % 2) {
      const outline_c hole = star(3 + int(unit(random) * 12), 0.2, 0.9);
      outline[0] = {1.5 + unit(random), 0};
      const std::array<double, 2> seam_end = {0.2 + 0.7 * unit(random), 0};
      outline.push_back(outline[0]);
      outline.push_back(seam_end);
      for (size_t i = hole.size() - 1; i > 0; i--)
        outline.push_back(hole[i]);
      outline.push_back(seam_end);
    }
    const placement_c placement = {"random", unit(random) * 2 * pi, unit(random) * 2 * pi,
                                   round % 3 == 0};
    ExpectClippedCover(Place(outline, placement));
    if (HasFailure())
      break;
  }
}

TEST(ear_clipping, DegenerateOutlinesStillGiveAllTriangles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    const char *name;
    std::vector<point_c> corners;
  } cases[] = {
      {"one place", std::vector<point_c>(6, {1, 2, 3})},
      {"one line",
       {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}, {3, 3, 3}, {-1, -1, -1}, {4, 4, 4}}},
      {"spike of no width", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}}},
      {"bow tie", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}},
      {"wound three times",
       [] {
         std::vector<point_c> corners;
         for (int i = 0; i < 30; i++)
           corners.push_back({std::cos(i * 0.6283), std::sin(i * 0.6283), 0});
         return corners;
       }()},
      {"pentagram",
       {{0, 1, 0}, {0.59, -0.81, 0}, {-0.95, 0.31, 0}, {0.95, 0.31, 0}, {-0.59, -0.81, 0}}},
      {"not a number", {{0, 0, 0}, {nan, 0, 0}, {1, 1, 0}, {0, 1, nan}, {0, 2, 0}}},
      {"infinite", {{0, 0, 0}, {infinity, 0, 0}, {1, 1, 0}, {0, -infinity, 0}, {0, 2, 0}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Clip(c.corners);
  }
}

// 65535 corners, the most a LightWave polygon can have: a concave one is covered exactly, and a
// hostile one, a star of that many points that crosses itself everywhere, ends soon all the same.
TEST(ear_clipping, LargestPolygonsAreQuick) {
  const int n = 65535;
  const double pi = std::acos(-1);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> radius(0.2, 1);
  std::vector<point_c> concave, crossing;
  for (int i = 0; i < n; i++) {
    const double angle = 2 * pi * i / n, r = radius(random);
    concave.push_back({r * std::cos(angle), r * std::sin(angle), 0});
    const double star = 2 * pi * ((2 * i) % 5) / 5 + 1e-5 * i;
    crossing.push_back({std::cos(star), std::sin(star), 0});
  }
  // Each triangle faces the polygon's way and their areas add up to its area: no two overlap.
  const std::vector<int32_t> triangles = Clip(concave);
  double area = 0, twice_polygon_area = 0;
  for (int i = 0; i < n; i++)
    twice_polygon_area +=
        concave[i].x * concave[(i + 1) % n].y - concave[(i + 1) % n].x * concave[i].y;
  int facing_away = 0;
  for (size_t i = 0; i < triangles.size(); i += 3) {
    const point_c &a = concave[triangles[i]], &b = concave[triangles[i + 1]],
                  &c = concave[triangles[i + 2]];
    const double twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    facing_away += twice <= 0;
    area += twice / 2;
  }
  EXPECT_EQ(facing_away, 0);
  EXPECT_NEAR(area, twice_polygon_area / 2, 1e-9);

  Clip(crossing);
}

} // namespace
