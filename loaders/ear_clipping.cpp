#include "loaders/ear_clipping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The ear tests and blocker checks a polygon of n corners may make. The concave outlines of 65535
// corners we tried (random stars, combs, spirals, saw-toothed strips, stretched or not) need less
// than half of it; an outline of as many corners that crosses itself everywhere uses it up in
// about half a second.
int64_t WorkFor(int32_t n) { return int64_t(n) * 2048 + 65536; }

// How many corners the search looks ahead for a convex one once the work is used up.
const int32_t cheap_look_ahead = 8;

} // namespace

void ear_clipping_c::Triangulate(const std::vector<point_c> &corners,
                                 std::vector<int32_t> &triangles) {
  if (corners.size() < 3)
    return;
  Project(corners);
  Link();
  BuildGrid();
  work_left = WorkFor(remaining);

  // Every corner is a candidate at first; after that the two beside a clipped corner, whose
  // turns alone have changed (in a simple polygon no other corner can have become an ear), and
  // every corner again when the candidates run out.
  cursor = 0;
  Refill();
  bool clipped_since_refill = false;
  while (remaining > 3) {
    int32_t pick = NextEar();
    if (pick < 0) {
      if (work_left <= 0) {
        pick = CheapCorner();
      } else if (clipped_since_refill) {
        Refill();
        clipped_since_refill = false;
        continue;
      } else if (ClipFlatCorners(triangles)) {
        clipped_since_refill = true;
        continue;
      } else {
        pick = first_convex >= 0 ? first_convex : cursor;
      }
    }
    Clip(pick, triangles);
    clipped_since_refill = true;
  }
  triangles.insert(triangles.end(), {prev[cursor], cursor, next[cursor]});
}

void ear_clipping_c::Refill() {
  candidates.clear();
  next_candidate = 0;
  first_convex = -1;
  for (int32_t i = 0, p = cursor; i < remaining; i++, p = next[p])
    candidates.push_back(p);
}

int32_t ear_clipping_c::NextEar() {
  while (next_candidate < candidates.size() && work_left > 0) {
    const int32_t p = candidates[next_candidate++];
    if (!alive[p])
      continue;
    work_left--;
    const double turn = Turn(p);
    if (turn > 0 && !Blocked(p))
      return p;
    if (turn > 0 && first_convex < 0)
      first_convex = p;
  }
  return -1;
}

bool ear_clipping_c::ClipFlatCorners(std::vector<int32_t> &triangles) {
  // Clipping a corner in line with its neighbours leaves the polygon's outline where it was
  // (the corner lies between them, or at the tip of a spike of no width), so all of them go in
  // one round.
  bool clipped = false;
  int32_t p = cursor;
  for (int32_t steps = remaining; steps > 0 && remaining > 3; steps--) {
    const int32_t following = next[p];
    work_left--;
    if (Turn(p) == 0) {
      Clip(p, triangles);
      clipped = true;
    }
    p = following;
  }
  return clipped;
}

int32_t ear_clipping_c::CheapCorner() const {
  for (int32_t i = 0, p = cursor; i < cheap_look_ahead; i++, p = next[p])
    if (Turn(p) >= 0)
      return p;
  return cursor;
}

void ear_clipping_c::Project(const std::vector<point_c> &corners) {
  const size_t n = corners.size();
  double normal[3] = {0, 0, 0};
  for (size_t i = 0; i < n; i++) {
    const point_c &p = corners[i], &q = corners[(i + 1) % n];
    normal[0] += (p.y - q.y) * (p.z + q.z);
    normal[1] += (p.z - q.z) * (p.x + q.x);
    normal[2] += (p.x - q.x) * (p.y + q.y);
  }
  int axis = 2;
  if (std::fabs(normal[0]) > std::fabs(normal[1]) && std::fabs(normal[0]) > std::fabs(normal[2]))
    axis = 0;
  else if (std::fabs(normal[1]) > std::fabs(normal[2]))
    axis = 1;
  // Each component of the Newell normal is twice the polygon's signed area in the plane of the
  // two axes that follow it in turn, counter-clockwise positive: taken in that order, or in the
  // other when it is negative, the projection runs counter-clockwise.
  int first = (axis + 1) % 3, second = (axis + 2) % 3;
  if (normal[axis] < 0)
    std::swap(first, second);
  u.resize(n);
  v.resize(n);
  for (size_t i = 0; i < n; i++) {
    const double place[3] = {corners[i].x, corners[i].y, corners[i].z};
    u[i] = place[first];
    v[i] = place[second];
  }
}

void ear_clipping_c::Link() {
  remaining = int32_t(u.size());
  prev.resize(remaining);
  next.resize(remaining);
  for (int32_t i = 0; i < remaining; i++) {
    prev[i] = i == 0 ? remaining - 1 : i - 1;
    next[i] = i == remaining - 1 ? 0 : i + 1;
  }
  alive.assign(remaining, 1);
  convex.resize(remaining);
  in_grid.assign(remaining, 0);
  cell_next.resize(remaining);
  members.clear();
  live_blockers = 0;
  for (int32_t i = 0; i < remaining; i++) {
    convex[i] = Turn(i) > 0;
    if (!convex[i]) {
      live_blockers++;
      members.push_back(i);
    }
  }
}

double ear_clipping_c::Turn(int32_t i) const {
  const int32_t a = prev[i], c = next[i];
  return (u[i] - u[a]) * (v[c] - v[a]) - (v[i] - v[a]) * (u[c] - u[a]);
}

bool ear_clipping_c::Blocked(int32_t b) {
  if (live_blockers == 0)
    return false;
  const int32_t a = prev[b], c = next[b];
  // The triangle in cell units: cell (i, j) holds the places of [i, i + 1) x [j, j + 1), and the
  // first and last cells of a row or column everything beyond them.
  const int32_t corners[3] = {a, b, c};
  double cu[3], cv[3];
  for (int k = 0; k < 3; k++) {
    cu[k] = (u[corners[k]] - low_u) * scale_u;
    cv[k] = (v[corners[k]] - low_v) * scale_v;
  }
  const int32_t u0 = CellAt(std::min({cu[0], cu[1], cu[2]}));
  const int32_t u1 = CellAt(std::max({cu[0], cu[1], cu[2]}));
  const int32_t v0 = CellAt(std::min({cv[0], cv[1], cv[2]}));
  const int32_t v1 = CellAt(std::max({cv[0], cv[1], cv[2]}));
  // A triangle over most of the grid is quicker checked against the corners themselves.
  bool finite = true;
  for (int k = 0; k < 3; k++)
    finite = finite && std::isfinite(cu[k]) && std::isfinite(cv[k]);
  if (!finite || int64_t(u1 - u0 + 1) * (v1 - v0 + 1) >= int64_t(members.size())) {
    work_left -= int64_t(members.size());
    for (int32_t p : members)
      if (Blocks(p, a, b, c))
        return true;
    return false;
  }
  // Row by row, only the cells that the triangle's part in the row reaches: a long thin
  // triangle across the grid meets few of the cells of its bounding box.
  for (int32_t row = v0; row <= v1; row++) {
    int32_t first, last;
    if (!ColumnsInRow(cu, cv, row, first, last))
      continue;
    work_left -= last - first + 1;
    for (int32_t column = first; column <= last; column++)
      for (int32_t p = cell_head[size_t(row) * cells + column]; p >= 0; p = cell_next[p]) {
        work_left--;
        if (Blocks(p, a, b, c))
          return true;
      }
  }
  return false;
}

// The row and the span are widened by far more than rounding can move a place, so that no cell
// of a corner inside the triangle is missed.
bool ear_clipping_c::ColumnsInRow(const double cu[3], const double cv[3], int32_t row,
                                  int32_t &first, int32_t &last) const {
  const double slack = 1e-6, infinity = std::numeric_limits<double>::infinity();
  const double low = row == 0 ? -infinity : row - slack;
  const double high = row == cells - 1 ? infinity : row + 1 + slack;
  double left = infinity, right = -infinity;
  for (int k = 0; k < 3; k++) {
    const int k1 = (k + 1) % 3;
    double s0 = 0, s1 = 1; // the part of the edge inside the row, as fractions of it
    const double dv = cv[k1] - cv[k];
    if (dv != 0) {
      s0 = (low - cv[k]) / dv;
      s1 = (high - cv[k]) / dv;
      if (s0 > s1)
        std::swap(s0, s1);
      s0 = std::max(s0, 0.0);
      s1 = std::min(s1, 1.0);
    } else if (cv[k] < low || cv[k] > high) {
      continue;
    }
    if (s0 > s1)
      continue;
    const double du = cu[k1] - cu[k];
    left = std::min({left, cu[k] + s0 * du, cu[k] + s1 * du});
    right = std::max({right, cu[k] + s0 * du, cu[k] + s1 * du});
  }
  if (left > right)
    return false;
  first = CellAt(left - slack);
  last = CellAt(right + slack);
  return true;
}

bool ear_clipping_c::Blocks(int32_t p, int32_t a, int32_t b, int32_t c) const {
  if (!alive[p] || convex[p] || p == a || p == b || p == c)
    return false;
  for (int32_t corner : {a, b, c})
    if (u[p] == u[corner] && v[p] == v[corner])
      return false;
  // Twice the signed area of (i, j, p): not negative while p is on the inner side of i to j.
  auto inside = [&](int32_t i, int32_t j) {
    return (u[j] - u[i]) * (v[p] - v[i]) - (v[j] - v[i]) * (u[p] - u[i]) >= 0;
  };
  return inside(a, b) && inside(b, c) && inside(c, a);
}

void ear_clipping_c::Clip(int32_t b, std::vector<int32_t> &triangles) {
  const int32_t a = prev[b], c = next[b];
  triangles.insert(triangles.end(), {a, b, c});
  next[a] = c;
  prev[c] = a;
  alive[b] = 0;
  remaining--;
  if (!convex[b])
    live_blockers--;
  Update(a);
  Update(c);
  candidates.push_back(a);
  candidates.push_back(c);
  cursor = c;
  if (members.size() > 2 * size_t(live_blockers) + 64)
    BuildGrid();
}

void ear_clipping_c::Update(int32_t i) {
  const bool now = Turn(i) > 0;
  if (now == bool(convex[i]))
    return;
  convex[i] = now;
  if (now) {
    live_blockers--;
  } else {
    live_blockers++;
    if (!in_grid[i])
      Insert(i);
  }
}

void ear_clipping_c::BuildGrid() {
  std::vector<int32_t> live;
  live.reserve(size_t(live_blockers));
  for (int32_t p : members) {
    in_grid[p] = 0;
    if (alive[p] && !convex[p])
      live.push_back(p);
  }
  members.clear();

  double high_u = 0, high_v = 0;
  bool first = true;
  for (int32_t p : live) {
    if (!std::isfinite(u[p]) || !std::isfinite(v[p]))
      continue;
    if (first) {
      low_u = high_u = u[p];
      low_v = high_v = v[p];
      first = false;
    }
    low_u = std::min(low_u, u[p]);
    high_u = std::max(high_u, u[p]);
    low_v = std::min(low_v, v[p]);
    high_v = std::max(high_v, v[p]);
  }
  // About one corner a cell, as many cells across as down whatever the outline's proportions:
  // stretching the polygon along an axis changes neither its ears nor its grid. A span of no
  // width, or one too wide for a double, puts everything in the first cells.
  cells = std::clamp(int32_t(std::sqrt(double(live.size()))), 1, 1024);
  const double span_u = high_u - low_u, span_v = high_v - low_v;
  scale_u = span_u > 0 && std::isfinite(span_u) ? cells / span_u : 0;
  scale_v = span_v > 0 && std::isfinite(span_v) ? cells / span_v : 0;
  cell_head.assign(size_t(cells) * cells, -1);
  for (int32_t p : live)
    Insert(p);
}

void ear_clipping_c::Insert(int32_t i) {
  const size_t cell =
      size_t(CellAt((v[i] - low_v) * scale_v)) * cells + CellAt((u[i] - low_u) * scale_u);
  cell_next[i] = cell_head[cell];
  cell_head[cell] = i;
  in_grid[i] = 1;
  members.push_back(i);
}

// Monotonic, so a triangle's range of cells holds every cell of a corner inside it, whatever
// lies outside the grid's own span. NaN lands in the first cell.
int32_t ear_clipping_c::CellAt(double place) const {
  if (!(place >= 1))
    return 0;
  return place < cells ? int32_t(place) : cells - 1;
}
