#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "scene/process.h"
#include "scene/rt_object.h"
#include "scene/texture_mapping.h"

// A grid over the screen that shows a ray-traced primitive: every frame each of its
// (columns + 1) x (rows + 1) vertices is placed where the ray from the camera through it meets
// the primitive, and each cell is drawn with the primitive's colour map at the coordinates its
// mapping gives the four hit points. OpenGL interpolates the texture across the cells, so the
// cost per frame follows the grid, not the screen: a few hundred rays make a floor, a tunnel or
// a sky. A ray that misses reaches 3.4028235e38. With a fade with distance f, every vertex has
// the brightness f / its distance, so the far parts go dark. An opaque primitive (neither
// additive nor transparent) covers the whole view, so its scene then clears only the depth
// buffer. A scene without a camera draws no grid.
class grid_c : public process_c {
public:
  // A vertex: where its ray hits, where it stands on the screen (-1 to 1, y up) and how bright
  // it is.
  struct point_c {
    vec3_c position;
    float x = 0.0f, y = 0.0f;
    float brightness = 0.0f;
  };
  // A corner of a cell: its vertex and the texture coordinates the cell gives it.
  struct vertex_c {
    point_c *point = nullptr;
    mapcoord_c coords;
  };
  // Corners top left, top right, bottom right, bottom left.
  struct rectangle_c {
    vertex_c corners[4];
  };

  // Over a loaded primitive, which it takes. Vertices and cells that cannot be
  // allocated (a negative count among them) are the fatal error "Out of memory!" with module
  // "K7R" and the name.
  grid_c(const char *process_name, scene_c *scene, int32_t grid_columns, int32_t grid_rows,
         std::unique_ptr<rt_object_c> grid_primitive, float fade);
  void Run(renderer_c *renderer, scene_c *scene, camera_c *camera) override;
  // "GRID \"name\"", then "Extent: <columns>x<rows>".
  void Dump(std::ostream &out) override;

  const rt_object_c &GetPrimitive() const { return *primitive; }
  // Row by row from the top, left to right in each row.
  const point_c *GetVertices() const { return vertices.get(); }
  int32_t GetVertexCount() const { return (columns + 1) * (rows + 1); }
  const rectangle_c *GetRectangles() const { return rectangles.get(); }
  int32_t GetRectangleCount() const { return columns * rows; }
  int32_t GetColumns() const { return columns; }
  int32_t GetRows() const { return rows; }
  float GetFadeWithDistance() const { return fade_with_distance; }

private:
  // Places every vertex on its ray, the rays through the top left corner of the view and
  // stepping by a column and a row; with faded, also sets its brightness.
  template <bool faded>
  void CastRays(const vec3_c &origin, const vec3_c &top_left, const vec3_c &column_step,
                const vec3_c &row_step);
  void MapRectangles();

  std::unique_ptr<rt_object_c> primitive;
  std::unique_ptr<point_c[]> vertices;
  std::unique_ptr<rectangle_c[]> rectangles;
  int32_t columns, rows;
  float fade_with_distance;
};
