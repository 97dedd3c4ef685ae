// Building the mesh of a 3D Studio object: normals over the file's points, the faces grouped by
// material, one contiguous range of mesh points per material, and the elements with their
// texture coordinates.

#include <cmath>

#include "loaders/face_normals.h"
#include "loaders/load3ds.h"
#include "scene/mesh.h"

namespace {

const int32_t u_wraps = 0x0008; // face flag: the texture wraps around in u across this face
const float wrap_distance = 0.8125f;

// A face that crosses the seam of a wrapped texture has corners near both ends of the u range;
// moving such a corner by one whole turn puts all three on the same side.
void Unwrap(mesh_c::vertex_c *corners) {
  static const int pairs[3][2] = {{1, 0}, {2, 1}, {0, 2}};
  for (const auto &pair : pairs) {
    float &u = corners[pair[0]].u;
    const float d = u - corners[pair[1]].u;
    if (std::fabs(d) >= wrap_distance)
      u += d >= 0.0f ? -1.0f : 1.0f;
  }
}

} // namespace

void load3ds_c::BuildMesh(mesh_c &mesh) {
  const size_t count = positions.size();
  for (const face_c &face : faces)
    if (face.points[0] >= count || face.points[1] >= count || face.points[2] >= count)
      Error("Point does not exist!");
  ComputeNormals();
  GroupFaces();
  mesh.AllocatePoints(NumberPoints());
  for (material_record_c *record : material_order)
    if (record->face_count > 0)
      BuildElement(mesh, *record);
}

void load3ds_c::ComputeNormals() {
  face_normals.resize(faces.size());
  for (size_t i = 0; i < faces.size(); i++) {
    const uint16_t *corner = faces[i].points;
    face_normals[i] = FaceNormal(positions[corner[0]], positions[corner[1]], positions[corner[2]]);
  }
  if (!smoothing.empty()) {
    ComputeCornerNormals();
    return;
  }
  normals.assign(positions.size(), vec3_c());
  for (size_t i = 0; i < faces.size(); i++)
    for (uint16_t point : faces[i].points)
      normals[point].Add(face_normals[i]);
  for (vec3_c &normal : normals)
    NormalizeOrKeepZero(normal);
}

void load3ds_c::ComputeCornerNormals() {
  // The faces at each point, listed point after point (a face once per corner at the point).
  faces_at_first.assign(positions.size() + 1, 0);
  for (const face_c &face : faces)
    for (uint16_t point : face.points)
      faces_at_first[point + 1u]++;
  for (size_t point = 0; point < positions.size(); point++)
    faces_at_first[point + 1] += faces_at_first[point];
  std::vector<int32_t> next(faces_at_first.begin(), faces_at_first.end() - 1);
  faces_at.resize(3 * faces.size());
  for (size_t i = 0; i < faces.size(); i++)
    for (uint16_t point : faces[i].points)
      faces_at[size_t(next[point]++)] = int32_t(i);

  corner_normals.resize(3 * faces.size());
  for (size_t i = 0; i < faces.size(); i++) {
    const uint32_t mask = smoothing[i];
    for (int c = 0; c < 3; c++) {
      vec3_c &normal = corner_normals[3 * i + size_t(c)];
      if (mask == 0) {
        normal = face_normals[i];
        continue;
      }
      const uint16_t point = faces[i].points[c];
      normal = vec3_c();
      for (int32_t k = faces_at_first[point]; k < faces_at_first[point + 1u]; k++)
        if (smoothing[size_t(faces_at[size_t(k)])] & mask)
          normal.Add(face_normals[size_t(faces_at[size_t(k)])]);
      NormalizeOrKeepZero(normal);
    }
  }
}

void load3ds_c::GroupFaces() {
  // Faces that no group names are drawn with "Default", which is made the first time it is
  // needed: the grey of 3D Studio's own default material, smoothed and shiny.
  int32_t fallback = -1;
  for (int32_t &material : face_materials) {
    if (material >= 0)
      continue;
    if (fallback < 0) {
      material_record_c *record = FindMaterial("Default");
      if (!record) {
        record = &AppendMaterial("Default");
        material_c &grey = record->material;
        const float level = 178.0f * (1.0f / 255.0f);
        grey.color.Set(level, level, level);
        grey.diffusion = 1.0f;
        grey.specularity = 0.71f;
        grey.glossiness = 10.0f;
        grey.flags |= material_c::MATERIAL_SMOOTHING;
      }
      fallback = record->index;
    }
    material = fallback;
  }

  for (material_record_c *record : material_order)
    record->face_count = 0;
  for (int32_t material : face_materials)
    material_order[size_t(material)]->face_count++;
  int32_t first = 0;
  for (material_record_c *record : material_order) {
    record->first_face = first;
    first += record->face_count;
  }
  // A counting sort keeps the file order of the faces within each material.
  std::vector<int32_t> next(material_order.size());
  for (material_record_c *record : material_order)
    next[size_t(record->index)] = record->first_face;
  grouped.resize(faces.size());
  for (size_t i = 0; i < faces.size(); i++)
    grouped[size_t(next[size_t(face_materials[i])]++)] = int32_t(i);
}

int32_t load3ds_c::NumberPoints() {
  // Each material numbers the file points its faces use, in face order; owner tells which
  // material met a point last, so nothing needs clearing between materials. With smoothing
  // groups a file point may become several mesh points of one material, one per normal its
  // corners get; number holds the latest, which leads to the others through next_split.
  owner.assign(positions.size(), -1);
  number.resize(positions.size());
  corner_points.resize(3 * faces.size());
  point_normals.clear();
  next_split.clear();
  const bool split = !smoothing.empty();
  for (material_record_c *record : material_order) {
    record->first_point = int32_t(point_normals.size());
    for (int32_t j = 0; j < record->face_count; j++) {
      const int32_t i = grouped[size_t(record->first_face + j)];
      for (int c = 0; c < 3; c++) {
        const uint16_t point = faces[size_t(i)].points[c];
        const vec3_c &normal = split ? corner_normals[size_t(3 * i + c)] : normals[point];
        if (owner[point] != record->index) {
          owner[point] = record->index;
          number[point] = AddPoint(normal, -1);
        }
        int32_t found = number[point];
        if (split) {
          while (found >= 0 && !(point_normals[size_t(found)].x == normal.x &&
                                 point_normals[size_t(found)].y == normal.y &&
                                 point_normals[size_t(found)].z == normal.z))
            found = next_split[size_t(found)];
          if (found < 0)
            found = number[point] = AddPoint(normal, number[point]);
        }
        corner_points[size_t(3 * i + c)] = found;
      }
    }
    record->point_count = int32_t(point_normals.size()) - record->first_point;
  }
  return int32_t(point_normals.size());
}

int32_t load3ds_c::AddPoint(const vec3_c &normal, int32_t next) {
  point_normals.push_back(normal);
  next_split.push_back(next);
  return int32_t(point_normals.size() - 1);
}

void load3ds_c::BuildElement(mesh_c &mesh, material_record_c &record) {
  mesh_c::tri_mesh_c *element = new mesh_c::tri_mesh_c(record.GetName(), record.material);
  mesh.elements.Append(element);
  mesh_c::point_c *points = mesh.points.get();
  element->first_point = points + record.first_point;
  element->point_count = record.point_count;
  element->AllocateTriangles(record.face_count);

  const size_t coordinate_count = coordinates.size() / 2;
  const float u_scale = record.u_scale, v_scale = record.v_scale;
  const float u_offset = record.u_offset, v_offset = record.v_offset;
  for (int32_t j = 0; j < record.face_count; j++) {
    const size_t i = size_t(grouped[size_t(record.first_face + j)]);
    const face_c &face = faces[i];
    mesh_c::triangle_c &triangle = element->triangles[j];
    triangle.normal = face_normals[i];
    mesh_c::vertex_c *corners = triangle.corners;
    for (int c = 0; c < 3; c++) {
      const uint16_t point = face.points[c];
      mesh_c::point_c *mesh_point = points + corner_points[3 * i + size_t(c)];
      // Written once per corner that uses it; every write is the same.
      mesh_point->position = positions[point];
      mesh_point->normal = point_normals[size_t(corner_points[3 * i + size_t(c)])];
      corners[c].point = mesh_point;
      if (point < coordinate_count) {
        corners[c].u = coordinates[2 * point];
        corners[c].v = coordinates[2 * point + 1];
      }
    }
    if (face.flags & u_wraps)
      Unwrap(corners);
    // The map transform about the picture's centre; the file's v runs up the picture.
    for (int c = 0; c < 3; c++) {
      corners[c].u = (corners[c].u - 0.5f - u_offset) / u_scale + 0.5f;
      corners[c].v = 1.0f - ((corners[c].v - 0.5f - v_offset) / v_scale + 0.5f);
    }
  }
}
