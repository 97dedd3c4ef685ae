#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scene/camera.h"
#include "scene/mesh.h"

// Makers shared by the scene model tests: meshes built point by point as the loaders build
// them, a camera looking down +z, and the text of a description.

template <class item_t> std::string DumpOf(item_t &item) {
  std::ostringstream out;
  item.Dump(out);
  return out.str();
}

// A camera at the origin looking along +z through a 640 x 480 viewport of square pixels: a
// camera-space point (x, y, z) lands at x * 2.4, y * 3.2 (zoom 3.2, projection scales
// 320 / (240 * 3.2) and 1 / 3.2).
inline void LookAlongZ(camera_c &camera) {
  camera.Update();
  camera.Project(320.0f, 240.0f, 1.0f);
}

inline void SetPoints(mesh_c &mesh, const std::vector<vec3_c> &positions) {
  mesh.AllocatePoints(int32_t(positions.size()));
  for (size_t i = 0; i < positions.size(); i++)
    mesh.points[i].position = positions[i];
}

// A triangle element over the points [first, first + count) of the mesh, its corners given as
// indices of the mesh's points, each corner's u the index of the corner in its triangle.
inline mesh_c::tri_mesh_c *AddTriangles(mesh_c &mesh, const char *name, const material_c &material,
                                        int32_t first, int32_t count,
                                        const std::vector<std::array<int32_t, 3>> &corners) {
  auto *element = new mesh_c::tri_mesh_c(name, material);
  mesh.elements.Append(element);
  element->first_point = mesh.points.get() + first;
  element->point_count = count;
  element->AllocateTriangles(int32_t(corners.size()));
  for (size_t t = 0; t < corners.size(); t++)
    for (int32_t c = 0; c < 3; c++) {
      element->triangles[t].corners[c].point = &mesh.points[corners[t][c]];
      element->triangles[t].corners[c].u = float(c);
    }
  return element;
}

inline mesh_c::wire_mesh_c *AddLines(mesh_c &mesh, const char *name, const material_c &material,
                                     int32_t first, int32_t count,
                                     const std::vector<std::array<int32_t, 2>> &corners) {
  auto *element = new mesh_c::wire_mesh_c(name, material);
  mesh.elements.Append(element);
  element->first_point = mesh.points.get() + first;
  element->point_count = count;
  element->AllocateLines(int32_t(corners.size()));
  for (size_t l = 0; l < corners.size(); l++)
    for (int32_t c = 0; c < 2; c++)
      element->lines[l].corners[c].point = &mesh.points[corners[l][c]];
  return element;
}

// A finished mesh of one triangle element over all its points, normals computed.
inline std::unique_ptr<mesh_c> TriangleMesh(const char *name, const std::vector<vec3_c> &positions,
                                            const std::vector<std::array<int32_t, 3>> &corners,
                                            const material_c &material = material_c()) {
  auto mesh = std::make_unique<mesh_c>(name);
  SetPoints(*mesh, positions);
  AddTriangles(*mesh, name, material, 0, int32_t(positions.size()), corners)->ComputeNormals();
  mesh->Finish();
  return mesh;
}
