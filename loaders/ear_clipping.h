#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Splits a polygon in space into triangles of its own corners, by ear clipping in the polygon's
// plane, the plane square to its Newell normal. The corners are projected along the normal's
// largest component, which keeps their coordinates exact, and mirrored where needed so that the
// polygon runs counter-clockwise. An ear is a corner that turns that way and whose
// triangle with its two neighbours holds no corner that could reach into it: none of the reflex
// or flat corners, on the triangle's edges included. A corner at the very place of one of the
// triangle's own is left out of that test: there the outline touches itself, as along the seam
// by which a modeller joins a hole to the outline.
//
// A polygon of n corners always gives exactly n - 2 triangles, each three corners taken in the
// polygon's cyclic order, so that every triangle faces the way the polygon does. Input without
// true ears (corners in a line, at the same place, or an outline that crosses itself) still
// gives n - 2 triangles: when a whole round finds no ear, the best corner left is clipped (one
// whose triangle has no area, else a convex one, else the next). The search is bounded by the
// number of corners: when a hostile polygon has used up its share, the rest is clipped at convex
// corners without the test, so no polygon keeps the tool busy for long.
class ear_clipping_c {
public:
  struct point_c {
    double x, y, z;
  };

  // Appends the triangles to triangles, three positions in corners each.
  void Triangulate(const std::vector<point_c> &corners, std::vector<int32_t> &triangles);

private:
  void Project(const std::vector<point_c> &corners);
  void Link();
  // Every corner a candidate, in order from the cursor.
  void Refill();
  // The next candidate that is an ear, or -1; notes the first convex one on the way.
  int32_t NextEar();
  // Clips every corner of a round that has no turn at all; false when there was none.
  bool ClipFlatCorners(std::vector<int32_t> &triangles);
  // Once the work is used up: one of the next few corners that does not turn back.
  int32_t CheapCorner() const;
  // How far the corner turns: twice the signed area of its triangle with its neighbours,
  // positive for a convex corner.
  double Turn(int32_t i) const;
  // A reflex or flat corner lies in the triangle of corner b with its neighbours.
  bool Blocked(int32_t b);
  bool Blocks(int32_t p, int32_t a, int32_t b, int32_t c) const;
  // The columns of the cells in the row that the triangle, in cell units, reaches; false for
  // none.
  bool ColumnsInRow(const double cu[3], const double cv[3], int32_t row, int32_t &first,
                    int32_t &last) const;
  void Clip(int32_t b, std::vector<int32_t> &triangles);
  // After a neighbour was clipped: whether the corner is convex now.
  void Update(int32_t i);

  // The grid of the corners that may block an ear: every corner that was reflex or flat at some
  // time, kept in the cell of its place. Corners that became convex or were clipped stay until
  // they outnumber the live ones; then the grid is made again.
  void BuildGrid();
  void Insert(int32_t i);
  // The cell of a place, in cell units, along either side.
  int32_t CellAt(double place) const;

  std::vector<double> u, v; // the projected corners
  std::vector<int32_t> prev, next;
  std::vector<uint8_t> convex, alive, in_grid;
  int32_t remaining = 0;
  int32_t cursor = 0;              // a corner still there: beside the last one clipped
  std::vector<int32_t> candidates; // corners to test for an ear, in turn
  size_t next_candidate = 0;
  int32_t first_convex = -1; // of the candidates since the last refill
  int64_t work_left = 0;     // ear tests and blocker checks this polygon may still make

  int32_t cells = 1; // per side
  double low_u = 0, low_v = 0, scale_u = 0, scale_v = 0;
  std::vector<int32_t> cell_head, cell_next; // a list of corners per cell
  std::vector<int32_t> members;              // every corner in the grid
  int32_t live_blockers = 0;                 // corners alive and not convex
};
