// The elements of a mesh: orienting, normals, culling and lighting of one material's triangles
// or lines, all in the mesh's object space.

#include <ostream>

#include "base/error.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/mesh.h"

namespace {

const char *module = "K7R";

// The unit vector along v; a zero vector (a degenerate face, a point no face uses) stays zero
// rather than becoming not-a-number.
void NormalizeOrKeepZero(vec3_c &v) {
  // This scales by the reciprocal square root of the squared length: (3, 0, 4) gives 25 and a
  // factor of about 0.2, which yields (0.6, 0, 0.8).
  const float length_squared = Dot(v, v);
  if (length_squared > 0.0f)
    v.Scale(fast_rsqrt(length_squared));
}

float DistanceSquared(const vec3_c &a, const vec3_c &b) {
  const vec3_c d = vec3_c(b).Sub(a);
  return Dot(d, d);
}

vec3_c Midpoint(const vec3_c &a, const vec3_c &b) { return vec3_c(a).Add(b).Scale(0.5f); }

} // namespace

void mesh_c::element_c::Dump(std::ostream &out) {
  out << Kind() << " MATERIAL \"" << GetName() << "\"\n";
  material.Dump(out);
  out << "Points: " << point_count << '\n';
}

void mesh_c::tri_mesh_c::AllocateTriangles(int32_t n) {
  error_c context(module, GetName(), true);
  triangles.reset();
  front.reset();
  back.reset();
  triangle_count = front_count = back_count = 0;
  if (n <= 0)
    return;
  triangles.reset(new triangle_c[n]);
  // Both lists are sized for every triangle, since a double-sided Cull puts all of them into the
  // two lists together.
  front.reset(new triangle_c *[n]);
  back.reset(new triangle_c *[n]);
  triangle_count = n;
}

void mesh_c::tri_mesh_c::Orient() {
  for (int32_t i = 0; i < triangle_count; i++) {
    vertex_c *c = triangles[i].corners;
    // Squared lengths are enough to find the longest edge and avoid square roots.
    const float edge01 = DistanceSquared(c[0].point->position, c[1].point->position);
    const float edge12 = DistanceSquared(c[1].point->position, c[2].point->position);
    const float edge20 = DistanceSquared(c[2].point->position, c[0].point->position);
    // The corners are copied first because the rotation overwrites them in place.
    const vertex_c c0 = c[0], c1 = c[1], c2 = c[2];
    // These are rotations only, so the winding and the normal's direction survive. For edge
    // lengths 01 = 4, 12 = 9 and 20 = 9, edge20 is not strictly greatest, so the second branch
    // moves old corner 1 to 0 and old corner 2 to 1. Ties keep the current order.
    if (edge20 > edge01 && edge20 > edge12) {
      c[0] = c2, c[1] = c0, c[2] = c1;
    } else if (edge12 > edge01) {
      c[0] = c1, c[1] = c2, c[2] = c0;
    }
  }
}

void mesh_c::tri_mesh_c::ComputeNormals() {
  // A reflection map needs point normals even on an unsmoothed material.
  const bool smooth =
      material.HasFlag(material_c::MATERIAL_SMOOTHING) || material.reflection_map != nullptr;
  if (smooth)
    for (int32_t i = 0; i < point_count; i++)
      first_point[i].normal.Set(0.0f, 0.0f, 0.0f);
  for (int32_t i = 0; i < triangle_count; i++) {
    triangle_c &triangle = triangles[i];
    const vec3_c &p0 = triangle.corners[0].point->position;
    const vec3_c edge1 = vec3_c(triangle.corners[1].point->position).Sub(p0);
    const vec3_c edge2 = vec3_c(triangle.corners[2].point->position).Sub(p0);
    // The corner order fixes which way the normal points, and the culling test below relies on
    // that.
    triangle.normal.Cross(edge1, edge2);
    NormalizeOrKeepZero(triangle.normal);
    // Every adjacent face counts the same, whatever its size or angle.
    if (smooth)
      for (vertex_c &corner : triangle.corners)
        corner.point->normal.Add(triangle.normal);
  }
  if (smooth)
    for (int32_t i = 0; i < point_count; i++)
      NormalizeOrKeepZero(first_point[i].normal);
}

int32_t mesh_c::tri_mesh_c::Cull(camera_c *camera, int32_t pass) {
  const vec3_c &eye = camera->eye_position;
  front_count = back_count = 0;
  if (material.HasFlag(material_c::MATERIAL_DOUBLE_SIDED)) {
    for (int32_t i = 0; i < triangle_count; i++) {
      triangle_c &triangle = triangles[i];
      // A triangle faces the eye when the vector from the eye to its corner 0 runs against its
      // normal (the dot product is below 0). This branch stamps no points.
      if (Dot(vec3_c(triangle.corners[0].point->position).Sub(eye), triangle.normal) < 0.0f)
        front[front_count++] = &triangle;
      else
        back[back_count++] = &triangle;
    }
    // Every triangle is drawn, either in the front list or in the back list.
    return triangle_count;
  }
  for (int32_t i = 0; i < triangle_count; i++) {
    triangle_c &triangle = triangles[i];
    if (Dot(vec3_c(triangle.corners[0].point->position).Sub(eye), triangle.normal) < 0.0f) {
      front[front_count++] = &triangle;
      for (vertex_c &corner : triangle.corners)
        corner.point->pass = pass;
    }
  }
  return front_count;
}

void mesh_c::tri_mesh_c::Light(scene_c *scene, camera_c *camera, int32_t pass, float dissolve) {
  // When both coefficients are 0, or nothing was culled in, the stored lit colours are left as
  // they were.
  if ((material.diffusion == 0.0f && material.specularity == 0.0f) ||
      (front_count == 0 && back_count == 0))
    return;
  const vec3_c &eye = camera->eye_position;
  // Double-sided culling stamps no points, so here the pass test would reject them all and is
  // skipped.
  const bool every_point = material.HasFlag(material_c::MATERIAL_DOUBLE_SIDED);
  if (material.HasFlag(material_c::MATERIAL_SMOOTHING)) {
    // Only the points of this pass's visible triangles, unless every triangle is drawn.
    for (int32_t i = 0; i < point_count; i++) {
      point_c &point = first_point[i];
      if (every_point || point.pass == pass)
        LightSample(*scene, material, point.position, point.normal, eye, dissolve, point.lit);
    }
    return;
  }
  // Flat: one sample per drawn triangle, at the middle of its longest edge.
  auto light_faces = [&](triangle_c *const *list, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
      triangle_c &triangle = *list[i];
      LightSample(
          *scene, material,
          Midpoint(triangle.corners[0].point->position, triangle.corners[1].point->position),
          triangle.normal, eye, dissolve, triangle.lit);
    }
  };
  // Back faces are lit with their unflipped normal.
  light_faces(front.get(), front_count);
  light_faces(back.get(), back_count);
}

void mesh_c::tri_mesh_c::Dump(std::ostream &out) {
  element_c::Dump(out);
  out << "Triangles: " << triangle_count << '\n';
}

void mesh_c::wire_mesh_c::AllocateLines(int32_t n) {
  error_c context(module, GetName(), true);
  lines.reset();
  line_count = 0;
  if (n <= 0)
    return;
  lines.reset(new line_c[n]);
  line_count = n;
}

void mesh_c::wire_mesh_c::ComputeNormals() {
  // Radial point normals, from the object's origin.
  if (material.HasFlag(material_c::MATERIAL_SMOOTHING))
    for (int32_t i = 0; i < point_count; i++) {
      // The point normal runs from the object's origin through the point; a point at the origin
      // keeps a zero normal.
      first_point[i].normal = first_point[i].position;
      NormalizeOrKeepZero(first_point[i].normal);
    }
  for (int32_t i = 0; i < line_count; i++) {
    line_c &line = lines[i];
    // The line normal is radial too, taken through the line's midpoint.
    line.normal = Midpoint(line.corners[0].point->position, line.corners[1].point->position);
    NormalizeOrKeepZero(line.normal);
  }
}

void mesh_c::wire_mesh_c::Light(scene_c *scene, camera_c *camera, int32_t, float dissolve) {
  if ((material.diffusion == 0.0f && material.specularity == 0.0f) || line_count == 0)
    return;
  const vec3_c &eye = camera->eye_position;
  if (material.HasFlag(material_c::MATERIAL_SMOOTHING)) {
    for (int32_t i = 0; i < point_count; i++) {
      point_c &point = first_point[i];
      // Every point in the range is lit, since wire culling stamps no pass.
      LightSample(*scene, material, point.position, point.normal, eye, dissolve, point.lit);
    }
    return;
  }
  for (int32_t i = 0; i < line_count; i++) {
    line_c &line = lines[i];
    LightSample(*scene, material,
                Midpoint(line.corners[0].point->position, line.corners[1].point->position),
                line.normal, eye, dissolve, line.lit);
  }
}

void mesh_c::wire_mesh_c::Dump(std::ostream &out) {
  element_c::Dump(out);
  out << "Lines: " << line_count << '\n';
}
