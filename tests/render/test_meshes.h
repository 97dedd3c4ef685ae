#pragma once

#include <cmath>
#include <cstdint>

#include "scene/mesh.h"

// Meshes built in code, as a loader would build them: points, one triangle element of the
// material over all of them, normals, then Finish.

// Gives the element its triangles; corners lists three point indices per triangle. Each
// triangle is wound so that its face normal points away from the mesh's origin.
inline mesh_c::tri_mesh_c *AddTriangles(mesh_c &mesh, const material_c &material,
                                        const int32_t *corners, int32_t triangle_count) {
  auto *element = new mesh_c::tri_mesh_c("surface", material);
  mesh.elements.Append(element);
  element->first_point = mesh.points.get();
  element->point_count = mesh.point_count;
  element->AllocateTriangles(triangle_count);
  for (int32_t t = 0; t < triangle_count; t++) {
    mesh_c::vertex_c *vertex = element->triangles[t].corners;
    for (int c = 0; c < 3; c++)
      vertex[c].point = &mesh.points[corners[3 * t + c]];
    const vec3_c &p0 = vertex[0].point->position;
    vec3_c normal;
    normal.Cross(vec3_c(vertex[1].point->position).Sub(p0),
                 vec3_c(vertex[2].point->position).Sub(p0));
    vec3_c centre = vec3_c(p0).Add(vertex[1].point->position).Add(vertex[2].point->position);
    if (Dot(normal, centre) < 0.0f) {
      mesh_c::vertex_c swap = vertex[1];
      vertex[1] = vertex[2];
      vertex[2] = swap;
    }
  }
  element->ComputeNormals();
  mesh.Finish();
  return element;
}

// A sphere of the radius around the origin: rings of points from pole to pole, each ring of
// segments points, the seams closed. 2 x segments x (rings - 1) triangles.
inline mesh_c *MakeSphere(const char *name, int32_t rings, int32_t segments, float radius,
                          const material_c &material) {
  auto *mesh = new mesh_c(name);
  mesh->AllocatePoints(rings * segments);
  const float pi = 3.14159265f;
  for (int32_t r = 0; r < rings; r++) {
    // Rings stop just short of the poles, so no triangle collapses there.
    const float polar = pi * (float(r) + 0.5f) / float(rings);
    for (int32_t s = 0; s < segments; s++) {
      const float azimuth = 2.0f * pi * float(s) / float(segments);
      mesh->points[r * segments + s].position.Set(radius * std::sin(polar) * std::cos(azimuth),
                                                  radius * std::cos(polar),
                                                  radius * std::sin(polar) * std::sin(azimuth));
    }
  }
  const int32_t triangle_count = 2 * segments * (rings - 1);
  auto *corners = new int32_t[3 * triangle_count];
  int32_t *corner = corners;
  for (int32_t r = 0; r + 1 < rings; r++)
    for (int32_t s = 0; s < segments; s++) {
      const int32_t a = r * segments + s, b = r * segments + (s + 1) % segments;
      const int32_t c = a + segments, d = b + segments;
      const int32_t quad[6] = {a, b, c, b, d, c};
      for (int32_t index : quad)
        *corner++ = index;
    }
  AddTriangles(*mesh, material, corners, triangle_count);
  delete[] corners;
  return mesh;
}

// A square in the plane z = 0 from (-half, -half) to (half, half), its texture upright on it:
// (u, v) = (0, 0) at the top left, (1, 1) at the bottom right.
inline mesh_c *MakeSquare(const char *name, float half, const material_c &material) {
  auto *mesh = new mesh_c(name);
  mesh->AllocatePoints(4);
  for (int32_t i = 0; i < 4; i++)
    mesh->points[i].position.Set((i & 1) ? half : -half, (i & 2) ? -half : half, 0.0f);
  // Seen from -z, (0, 1, 2) runs clockwise: towards the camera in a left-handed world.
  const int32_t corners[6] = {0, 1, 2, 1, 3, 2};
  auto *element = new mesh_c::tri_mesh_c("surface", material);
  mesh->elements.Append(element);
  element->first_point = mesh->points.get();
  element->point_count = 4;
  element->AllocateTriangles(2);
  for (int32_t t = 0; t < 2; t++)
    for (int c = 0; c < 3; c++) {
      const int32_t index = corners[3 * t + c];
      mesh_c::vertex_c &vertex = element->triangles[t].corners[c];
      vertex.point = &mesh->points[index];
      vertex.u = float(index & 1);
      vertex.v = float(index >> 1);
    }
  element->ComputeNormals();
  mesh->Finish();
  return mesh;
}
