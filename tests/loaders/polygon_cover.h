#pragma once

// Whether triangles cover a polygon in space as a triangulation must: in the polygon's plane
// every sample point lies in as many triangles as the polygon winds around it, each triangle
// lies inside the polygon and faces the way the polygon does, and the areas add up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

struct cover_point_c {
  double x, y, z;
};

using cover_triangle_c = std::array<cover_point_c, 3>;

inline cover_point_c Minus(const cover_point_c &a, const cover_point_c &b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline cover_point_c CrossOf(const cover_point_c &a, const cover_point_c &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double DotOf(const cover_point_c &a, const cover_point_c &b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Twice the polygon's vector area: its normal, as long as twice its area.
inline cover_point_c NewellNormal(const std::vector<cover_point_c> &polygon) {
  cover_point_c normal{0, 0, 0};
  for (size_t i = 0; i < polygon.size(); i++) {
    const cover_point_c &p = polygon[i], &q = polygon[(i + 1) % polygon.size()];
    normal.x += (p.y - q.y) * (p.z + q.z);
    normal.y += (p.z - q.z) * (p.x + q.x);
    normal.z += (p.x - q.x) * (p.y + q.y);
  }
  return normal;
}

// Coordinates in the polygon's plane, counter-clockwise as seen against the normal.
class plane_c {
public:
  explicit plane_c(const cover_point_c &normal) {
    const double length = std::sqrt(DotOf(normal, normal));
    n = {normal.x / length, normal.y / length, normal.z / length};
    const cover_point_c other =
        std::fabs(n.x) < 0.6 ? cover_point_c{1, 0, 0} : cover_point_c{0, 1, 0};
    e1 = CrossOf(other, n);
    const double l1 = std::sqrt(DotOf(e1, e1));
    e1 = {e1.x / l1, e1.y / l1, e1.z / l1};
    e2 = CrossOf(n, e1);
  }
  std::array<double, 2> Of(const cover_point_c &p) const { return {DotOf(p, e1), DotOf(p, e2)}; }

private:
  cover_point_c n, e1, e2;
};

using flat_point_c = std::array<double, 2>;

inline double Turn(const flat_point_c &a, const flat_point_c &b, const flat_point_c &p) {
  return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
}

// How many times the outline winds around the point, counter-clockwise positive.
inline int WindingNumber(const std::vector<flat_point_c> &outline, const flat_point_c &p) {
  int winding = 0;
  for (size_t i = 0; i < outline.size(); i++) {
    const flat_point_c &a = outline[i], &b = outline[(i + 1) % outline.size()];
    if (a[1] <= p[1] && b[1] > p[1] && Turn(a, b, p) > 0)
      winding++;
    else if (a[1] > p[1] && b[1] <= p[1] && Turn(a, b, p) < 0)
      winding--;
  }
  return winding;
}

inline bool InsideTriangle(const std::array<flat_point_c, 3> &t, const flat_point_c &p) {
  const double d0 = Turn(t[0], t[1], p), d1 = Turn(t[1], t[2], p), d2 = Turn(t[2], t[0], p);
  return (d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0);
}

inline void ExpectCover(const std::vector<cover_point_c> &polygon,
                        const std::vector<cover_triangle_c> &triangles) {
  ASSERT_EQ(triangles.size(), polygon.size() - 2);
  const cover_point_c normal = NewellNormal(polygon);
  const double area = std::sqrt(DotOf(normal, normal)) / 2;
  ASSERT_GT(area, 0);
  const plane_c plane(normal);
  std::vector<flat_point_c> outline;
  for (const cover_point_c &p : polygon)
    outline.push_back(plane.Of(p));
  std::vector<std::array<flat_point_c, 3>> flat;
  double triangle_area = 0;
  for (const cover_triangle_c &t : triangles) {
    const cover_point_c face = CrossOf(Minus(t[1], t[0]), Minus(t[2], t[0]));
    EXPECT_GT(DotOf(face, normal), 0) << "a triangle faces away or has no area";
    triangle_area += std::sqrt(DotOf(face, face)) / 2;
    flat.push_back({plane.Of(t[0]), plane.Of(t[1]), plane.Of(t[2])});
    const flat_point_c centroid = {(flat.back()[0][0] + flat.back()[1][0] + flat.back()[2][0]) / 3,
                                   (flat.back()[0][1] + flat.back()[1][1] + flat.back()[2][1]) / 3};
    EXPECT_EQ(WindingNumber(outline, centroid), 1) << "a triangle lies outside the polygon";
  }
  EXPECT_NEAR(triangle_area, area, area * 1e-9);

  // Samples on a grid over the polygon's extent, at odd fractions of a cell so that none falls on
  // an edge.
  double low[2] = {outline[0][0], outline[0][1]}, high[2] = {low[0], low[1]};
  for (const flat_point_c &p : outline)
    for (int k = 0; k < 2; k++) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  const int steps = 48;
  int wrong = 0;
  for (int i = 0; i < steps; i++)
    for (int j = 0; j < steps; j++) {
      const flat_point_c p = {low[0] + (high[0] - low[0]) * (i + 0.3183) / steps,
                              low[1] + (high[1] - low[1]) * (j + 0.4142) / steps};
      int covering = 0;
      for (const auto &t : flat)
        covering += InsideTriangle(t, p);
      wrong += covering != WindingNumber(outline, p);
    }
  EXPECT_EQ(wrong, 0) << "sample points covered other than the polygon covers them";
}
