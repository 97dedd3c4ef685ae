// Building the mesh of a LightWave object: normals over the file's points, the split of the
// points into one contiguous range per surface, and the elements over those ranges.
//
// Mesh points are numbered in two walks over each surface's polygons, one to count them and one
// to fill them, instead of recording the number of every corner in between.

#include "loaders/face_normals.h"
#include "loaders/loadlwo.h"
#include "scene/mesh.h"

namespace {

// Lines have no face: they point away from the object's origin through their midpoint.
inline vec3_c LineNormal(const vec3_c &p0, const vec3_c &p1) {
  vec3_c normal = p0;
  normal.Add(p1).Scale(0.5f);
  NormalizeOrKeepZero(normal);
  return normal;
}

// True when the polygons list their surfaces in non-decreasing order.
template <class polygon_t> bool Grouped(const std::vector<polygon_t> &polygons) {
  for (size_t i = 1; i < polygons.size(); i++)
    if (polygons[i].surface < polygons[i - 1].surface)
      return false;
  return true;
}

// Where each surface's polygons start when grouped by surface, keeping file order within each;
// order is left empty when the file already lists them so.
template <class polygon_t>
void GroupBySurface(const std::vector<polygon_t> &polygons, std::vector<int32_t> &start,
                    std::vector<int32_t> &order) {
  std::vector<int32_t> next = start;
  order.clear();
  if (Grouped(polygons))
    return;
  order.resize(polygons.size());
  for (size_t i = 0; i < polygons.size(); i++)
    order[next[polygons[i].surface]++] = int32_t(i);
}

} // namespace

void loadlwo_c::DrawLinesPlain(material_c &material) {
  material.color_map.reset();
  material.specular_map.reset();
  material.reflection_map.reset();
  material.bump_map.reset();
  material.reflection = 0.0f;
  material.bump_amplitude = 0.0f;
  material.flags |= material_c::MATERIAL_DOUBLE_SIDED;
  material.flags &= ~material_c::MATERIAL_OUTLINE;
}

void loadlwo_c::ComputeNormals() {
  // A later "PNTS" may hold fewer points than an earlier "POLS" used, so indices are checked
  // only now, before anything reads the points.
  const size_t count = positions.size();
  for (const line_c &line : lines)
    if (line.points[0] >= count || line.points[1] >= count)
      Error("Point does not exist!");
  for (const triangle_c &triangle : triangles)
    if (triangle.points[0] >= count || triangle.points[1] >= count || triangle.points[2] >= count)
      Error("Point does not exist!");

  normals.assign(count, vec3_c());
  if (!lines.empty()) {
    line_normals.resize(lines.size());
    for (size_t i = 0; i < lines.size(); i++)
      line_normals[i] = LineNormal(positions[lines[i].points[0]], positions[lines[i].points[1]]);
    for (size_t i = 0; i < count; i++) {
      normals[i] = positions[i];
      NormalizeOrKeepZero(normals[i]);
    }
  }
  if (!triangles.empty()) {
    // Faces first, in a loop of their own: its iterations do not wait for each other.
    triangle_normals.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); i++) {
      const uint16_t *corner = triangles[i].points;
      triangle_normals[i] =
          FaceNormal(positions[corner[0]], positions[corner[1]], positions[corner[2]]);
    }
    for (size_t i = 0; i < triangles.size(); i++) {
      const uint16_t *corner = triangles[i].points;
      normals[corner[0]].Add(triangle_normals[i]);
      normals[corner[1]].Add(triangle_normals[i]);
      normals[corner[2]].Add(triangle_normals[i]);
    }
    for (vec3_c &normal : normals)
      NormalizeOrKeepZero(normal);
  }
}

int32_t loadlwo_c::CountMeshPoints() {
  const size_t surface_count = surface_numbers.size();
  for (surface_c *surface : surface_numbers)
    surface->line_count = surface->triangle_count = 0;
  for (const line_c &line : lines)
    surface_numbers[line.surface]->line_count++;
  for (const triangle_c &triangle : triangles)
    surface_numbers[triangle.surface]->triangle_count++;
  line_start.resize(surface_count);
  triangle_start.resize(surface_count);
  int32_t line_at = 0, triangle_at = 0;
  for (size_t k = 0; k < surface_count; k++) {
    line_start[k] = line_at;
    triangle_start[k] = triangle_at;
    line_at += surface_numbers[k]->line_count;
    triangle_at += surface_numbers[k]->triangle_count;
  }
  GroupBySurface(lines, line_start, line_order);
  GroupBySurface(triangles, triangle_start, triangle_order);

  // Each surface numbers the file points it uses from its lines, then its triangles; owner
  // tells which surface met a point last, so nothing needs clearing between surfaces.
  owner.assign(positions.size(), -1);
  int32_t total = 0;
  for (size_t k = 0; k < surface_count; k++) {
    surface_c &surface = *surface_numbers[k];
    const int32_t stamp = int32_t(k);
    surface.first_point = total;
    for (int32_t j = 0; j < surface.line_count; j++)
      for (uint16_t point : lines[LineOf(k, j)].points)
        if (owner[point] != stamp) {
          owner[point] = stamp;
          total++;
        }
    for (int32_t j = 0; j < surface.triangle_count; j++)
      for (uint16_t point : triangles[TriangleOf(k, j)].points)
        if (owner[point] != stamp) {
          owner[point] = stamp;
          total++;
        }
    surface.point_count = total - surface.first_point;
  }
  return total;
}

void loadlwo_c::BuildElements(mesh_c &mesh) {
  const size_t surface_count = surface_numbers.size();
  mesh_c::point_c *points = mesh.points.get();
  number.resize(positions.size());
  for (size_t k = 0; k < surface_count; k++) {
    surface_c &surface = *surface_numbers[k];
    if (surface.point_count == 0)
      continue;
    mesh_c::point_c *first_point = points + surface.first_point;

    mesh_c::wire_mesh_c *wire = nullptr;
    mesh_c::tri_mesh_c *tri = nullptr;
    if (surface.line_count > 0) {
      wire = new mesh_c::wire_mesh_c(surface.GetName(), surface.material);
      mesh.elements.Append(wire);
      DrawLinesPlain(wire->material);
      wire->first_point = first_point;
      wire->point_count = surface.point_count;
      wire->AllocateLines(surface.line_count);
    }
    if (surface.triangle_count > 0) {
      tri = new mesh_c::tri_mesh_c(surface.GetName(), surface.material);
      mesh.elements.Append(tri);
      tri->first_point = first_point;
      tri->point_count = surface.point_count;
      tri->AllocateTriangles(surface.triangle_count);
    }

    // The same walk as the count, now giving each point its number and its mesh point. The
    // stamps of this walk follow those of the count, so owner needs no clearing either.
    const int32_t stamp = int32_t(surface_count + k);
    int32_t next = surface.first_point;
    auto mesh_point = [&](uint16_t point) {
      if (owner[point] != stamp) {
        owner[point] = stamp;
        number[point] = next;
        points[next].position = positions[point];
        points[next].normal = normals[point];
        next++;
      }
      return points + number[point];
    };

    for (int32_t j = 0; j < surface.line_count; j++) {
      const int32_t i = LineOf(k, j);
      mesh_c::line_c &line = wire->lines[j];
      line.corners[0].point = mesh_point(lines[i].points[0]);
      line.corners[1].point = mesh_point(lines[i].points[1]);
      line.normal = line_normals[i];
    }

    // Without a mapping type every coordinate is 0, as the triangles already hold.
    const bool mapped = (surface.mapping.flags & texture_mapping_c::MAPPING_TYPES) != 0;
    for (int32_t j = 0; j < surface.triangle_count; j++) {
      const int32_t i = TriangleOf(k, j);
      mesh_c::triangle_c &triangle = tri->triangles[j];
      mesh_c::vertex_c *corners = triangle.corners;
      for (int c = 0; c < 3; c++)
        corners[c].point = mesh_point(triangles[i].points[c]);
      triangle.normal = triangle_normals[i];
      if (mapped) {
        const vec3_c &p0 = corners[0].point->position;
        const vec3_c &p1 = corners[1].point->position;
        const vec3_c &p2 = corners[2].point->position;
        mapcoord_c coords[3];
        const mapped_corner_c mapped_corners[3] = {
            {&p0, &coords[0]}, {&p1, &coords[1]}, {&p2, &coords[2]}};
        MapCorners(surface.mapping, mapped_corners, 3);
        for (int c = 0; c < 3; c++) {
          corners[c].u = coords[c].u;
          corners[c].v = coords[c].v;
        }
      }
    }
  }
}
