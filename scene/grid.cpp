#include "scene/grid.h"

#include <new>
#include <ostream>

#include "base/error.h"
#include "scene/camera.h"
#include "scene/renderer.h"
#include "scene/scene.h"

namespace {

// Where a ray that misses the primitive ends: the largest float.
const float miss_distance = 3.4028235e38f;

// A count of items allocated with new (std::nothrow): null for a negative count.
template <class item_t> item_t *Allocate(int64_t count) {
  return count < 0 ? nullptr : new (std::nothrow) item_t[size_t(count)];
}

} // namespace

grid_c::grid_c(const char *process_name, scene_c *scene, int32_t grid_columns, int32_t grid_rows,
               std::unique_ptr<rt_object_c> grid_primitive, float fade)
    : process_c(process_name), primitive(std::move(grid_primitive)), columns(grid_columns),
      rows(grid_rows), fade_with_distance(fade) {
  if (columns >= 0 && rows >= 0) {
    vertices.reset(Allocate<point_c>((int64_t(columns) + 1) * (int64_t(rows) + 1)));
    rectangles.reset(Allocate<rectangle_c>(int64_t(columns) * int64_t(rows)));
  }
  if (!vertices || !rectangles)
    FatalError("K7R", process_name, "Out of memory!");

  // The vertices' places on the screen, each row and column one step further.
  const float row_step = 2.0f / float(rows), column_step = 2.0f / float(columns);
  point_c *vertex = vertices.get();
  float y = 1.0f;
  for (int32_t i = 0; i <= rows; i++, y -= row_step) {
    float x = -1.0f;
    for (int32_t j = 0; j <= columns; j++, x += column_step, vertex++) {
      vertex->x = x;
      vertex->y = y;
    }
  }
  rectangle_c *rectangle = rectangles.get();
  for (int32_t i = 0; i < rows; i++)
    for (int32_t j = 0; j < columns; j++, rectangle++) {
      point_c *top = &vertices[size_t(i) * size_t(columns + 1) + size_t(j)];
      point_c *bottom = top + columns + 1;
      rectangle->corners[0].point = top;
      rectangle->corners[1].point = top + 1;
      rectangle->corners[2].point = bottom + 1;
      rectangle->corners[3].point = bottom;
    }

  const material_c &material = primitive->material;
  if (!material.HasFlag(material_c::MATERIAL_ADDITIVE) && material.transparency == 0.0f)
    scene->SetItemFlag(scene_c::SCENE_BACKGROUND, false);
}

void grid_c::Run(renderer_c *renderer, scene_c *, camera_c *camera) {
  if (!camera)
    return;
  // The view's corners at the camera's zoom, turned from the camera into the world.
  const float w = renderer->GetHalfViewportWidth() * renderer->GetPixelAspect();
  const float h = renderer->GetHalfViewportHeight();
  const float depth = h * camera->zoom;
  vec3_c top_left(-w, h, depth), bottom_left(-w, -h, depth), top_right(w, h, depth);
  top_left.Transform(camera->camera_rotation);
  bottom_left.Transform(camera->camera_rotation);
  top_right.Transform(camera->camera_rotation);
  vec3_c column_step = top_right, row_step = bottom_left;
  column_step.Sub(top_left);
  column_step.Set(column_step.x / float(columns), column_step.y / float(columns),
                  column_step.z / float(columns));
  row_step.Sub(top_left);
  row_step.Set(row_step.x / float(rows), row_step.y / float(rows), row_step.z / float(rows));

  if (fade_with_distance != 0.0f)
    CastRays<true>(camera->world_position, top_left, column_step, row_step);
  else
    CastRays<false>(camera->world_position, top_left, column_step, row_step);
  MapRectangles();
  renderer->DrawGrid(*this);
}

template <bool faded>
void grid_c::CastRays(const vec3_c &origin, const vec3_c &top_left, const vec3_c &column_step,
                      const vec3_c &row_step) {
  ray_c ray;
  ray.origin = origin;
  point_c *vertex = vertices.get();
  vec3_c row_start = top_left;
  for (int32_t i = 0; i <= rows; i++, row_start.Add(row_step)) {
    vec3_c direction = row_start;
    for (int32_t j = 0; j <= columns; j++, direction.Add(column_step), vertex++) {
      ray.direction = direction;
      ray.direction.Normalize();
      float t = primitive->Intersect(ray);
      // A parallel ray's undefined parameter misses too.
      if (!(t > 0.0f))
        t = miss_distance;
      vertex->position = ray.direction;
      vertex->position.Scale(t).Add(origin);
      if constexpr (faded)
        vertex->brightness = fade_with_distance / t;
    }
  }
}

void grid_c::MapRectangles() {
  const texture_mapping_c &mapping = primitive->mapping;
  rectangle_c *rectangle = rectangles.get();
  for (int32_t i = columns * rows; i > 0; i--, rectangle++) {
    vertex_c *corners = rectangle->corners;
    const mapped_corner_c mapped[4] = {
        {&corners[0].point->position, &corners[0].coords},
        {&corners[1].point->position, &corners[1].coords},
        {&corners[2].point->position, &corners[2].coords},
        {&corners[3].point->position, &corners[3].coords},
    };
    MapCorners(mapping, mapped, 4);
  }
}

void grid_c::Dump(std::ostream &out) {
  out << "GRID \"" << GetName() << "\"\nExtent: " << columns << 'x' << rows << '\n';
}
