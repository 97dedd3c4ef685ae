#include "scene/dots.h"

#include <new>
#include <ostream>

#include "base/error.h"
#include "scene/camera.h"
#include "scene/renderer.h"

dots_c::dots_c(const char *process_name, int32_t point_count)
    : process_c(process_name), count(point_count) {
  if (count >= 0)
    points.reset(new (std::nothrow) point_c[size_t(count)]);
  if (!points)
    FatalError("K7R", process_name, "Out of memory!");
}

void dots_c::Run(renderer_c *renderer, scene_c *, camera_c *camera) {
  if (camera)
    renderer->DrawPoints(*this, camera->view_projection);
}

void dots_c::Dump(std::ostream &out) {
  out << "DOTS \"" << GetName() << "\"\nPoints: " << count << '\n';
}

starball_c::starball_c(const char *process_name, int32_t star_count, const vec3_c &center,
                       float radius, const vec3_c &color, const vec3_c &color2,
                       generator_c &generator)
    : dots_c(process_name, star_count) {
  const float whole_turn = 6.2831855f, half_turn = 3.1415927f;
  vec3_c difference = color2;
  difference.Sub(color);
  for (int32_t i = 0; i < count; i++) {
    point_c &point = points[size_t(i)];
    point.position.Set(0.0f, 0.0f, generator.Next() * radius);
    point.position.RotateY(generator.Next() * whole_turn);
    point.position.RotateX(generator.Next() * half_turn);
    point.position.Add(center);
    point.color = difference;
    point.color.Scale(generator.Next()).Add(color);
  }
}
