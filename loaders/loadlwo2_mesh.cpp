// Building the mesh of a LightWave 6 object: polygon normals, the points of each surface split
// by texture coordinates and smoothing, faces cut into triangles, and the elements over each
// surface's range of the mesh's points.

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "loaders/ear_clipping.h"
#include "loaders/face_normals.h"
#include "loaders/loadlwo2.h"

namespace {

// The most faces at one point whose normals a smoothed corner compares its own with; beyond
// them, as many corners as faces would make the comparisons grow with their square.
const uint32_t most_compared = 256;

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A mesh point of one surface: the file point, its texture coordinates and its normal, compared
// bit for bit.
using point_key_t = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>;

// A triangle or line of one surface: its corners as numbers of the surface's mesh points, with
// their texture coordinates.
struct shape_c {
  int32_t points[3];
  mapcoord_c coords[3];
};

// What one surface gives the mesh.
struct surface_mesh_c {
  std::vector<vec3_c> positions, normals;
  std::vector<shape_c> triangles, lines;
};

} // namespace

void loadlwo2_c::BuildMesh(mesh_c &mesh) {
  // Newell normals of the faces, and for every point the faces it is a corner of.
  std::vector<vec3_c> face_normals(polygons.size());
  std::vector<uint32_t> adjacent_start(positions.size() + 1, 0), adjacent;
  for (size_t p = 0; p < polygons.size(); p++) {
    const polygon_c &polygon = polygons[p];
    if (polygon.corner_count < 3)
      continue;
    vec3_c normal;
    for (uint32_t c = 0; c < polygon.corner_count; c++) {
      const vec3_c &a = positions[corners[polygon.first_corner + c]];
      const vec3_c &b = positions[corners[polygon.first_corner + (c + 1) % polygon.corner_count]];
      normal.x += (a.y - b.y) * (a.z + b.z);
      normal.y += (a.z - b.z) * (a.x + b.x);
      normal.z += (a.x - b.x) * (a.y + b.y);
      adjacent_start[corners[polygon.first_corner + c] + 1]++;
    }
    NormalizeOrKeepZero(normal);
    face_normals[p] = normal;
  }
  for (size_t i = 0; i < positions.size(); i++)
    adjacent_start[i + 1] += adjacent_start[i];
  adjacent.resize(adjacent_start.back());
  {
    std::vector<uint32_t> next(adjacent_start.begin(), adjacent_start.end() - 1);
    for (size_t p = 0; p < polygons.size(); p++)
      if (polygons[p].corner_count >= 3)
        for (uint32_t c = 0; c < polygons[p].corner_count; c++)
          adjacent[next[corners[polygons[p].first_corner + c]]++] = uint32_t(p);
  }

  std::vector<std::vector<uint32_t>> surface_polygons(surfaces.size());
  for (size_t p = 0; p < polygons.size(); p++)
    if (polygons[p].corner_count >= 2)
      surface_polygons[polygons[p].surface].push_back(uint32_t(p));

  std::vector<surface_mesh_c> built(surfaces.size());
  ear_clipping_c clipping;
  std::vector<ear_clipping_c::point_c> outline;
  std::vector<int32_t> cut;
  // Per point, the surface whose normal over all its faces there is kept, and that normal.
  std::vector<uint32_t> whole_for(positions.size(), UINT32_MAX);
  std::vector<vec3_c> whole_normal(positions.size());
  int32_t total = 0;
  for (size_t k = 0; k < surfaces.size(); k++) {
    const surface_c &surface = surfaces[k];
    surface_mesh_c &out = built[k];
    const bool smoothed = surface.material.HasFlag(material_c::MATERIAL_SMOOTHING);
    const float smoothing_cosine = std::cos(surface.smoothing_angle);
    const auto uv_map = surface.uv ? uv_maps.find(surface.uv_map) : uv_maps.end();
    std::map<point_key_t, int32_t> numbers;

    // The normal of a corner of polygon p at the point: the faces of the surface there within
    // the smoothing angle of p. A corner of a flat surface or of a line takes every face of the
    // surface there, computed once a point; so does a smoothed corner whose point has more
    // faces than are compared pair by pair. A point of lines alone points away from the origin.
    const auto corner_normal = [&](uint32_t p, uint32_t point) {
      const uint32_t first = adjacent_start[point], end = adjacent_start[point + 1];
      const bool compared =
          smoothed && polygons[p].corner_count >= 3 && end - first <= most_compared;
      if (!compared && whole_for[point] == k)
        return whole_normal[point];
      vec3_c normal;
      bool faced = false;
      for (uint32_t a = first; a < end; a++) {
        const uint32_t q = adjacent[a];
        if (polygons[q].surface == k &&
            (!compared || Dot(face_normals[p], face_normals[q]) >= smoothing_cosine)) {
          normal.Add(face_normals[q]);
          faced = true;
        }
      }
      if (!faced)
        normal = positions[point];
      NormalizeOrKeepZero(normal);
      if (!compared) {
        whole_for[point] = uint32_t(k);
        whole_normal[point] = normal;
      }
      return normal;
    };

    // The mesh point of a corner of polygon p, made when first met.
    const auto mesh_point = [&](uint32_t p, uint32_t point, mapcoord_c &uv) {
      const vec3_c normal = corner_normal(p, point);
      if (uv_map != uv_maps.end()) {
        // LightWave's v runs up the image, the engine's down.
        const uv_map_c &map = uv_map->second;
        const auto corner = map.corner_uv.find({p, point});
        if (corner != map.corner_uv.end())
          uv = corner->second;
        else if (const auto at = map.point_uv.find(point); at != map.point_uv.end())
          uv = at->second;
        uv.v = 1.0f - uv.v;
      }
      const point_key_t key{point,          Bits(uv.u),     Bits(uv.v),
                            Bits(normal.x), Bits(normal.y), Bits(normal.z)};
      const auto found = numbers.emplace(key, int32_t(out.positions.size()));
      if (found.second) {
        out.positions.push_back(positions[point]);
        out.normals.push_back(normal);
      }
      return found.first->second;
    };

    for (uint32_t p : surface_polygons[k]) {
      const polygon_c &polygon = polygons[p];
      const uint32_t *points = &corners[polygon.first_corner];
      if (polygon.corner_count == 2) {
        shape_c line{};
        for (int c = 0; c < 2; c++)
          line.points[c] = mesh_point(p, points[c], line.coords[c]);
        out.lines.push_back(line);
        continue;
      }
      cut.clear();
      if (polygon.corner_count == 3) {
        cut = {0, 1, 2};
      } else {
        outline.resize(polygon.corner_count);
        for (uint32_t c = 0; c < polygon.corner_count; c++) {
          const vec3_c &at = positions[points[c]];
          outline[c] = {at.x, at.y, at.z};
        }
        clipping.Triangulate(outline, cut);
      }
      for (size_t t = 0; t + 2 < cut.size(); t += 3) {
        shape_c triangle{};
        for (int c = 0; c < 3; c++)
          triangle.points[c] = mesh_point(p, points[cut[t + c]], triangle.coords[c]);
        if (!surface.uv && (surface.mapping.flags & texture_mapping_c::MAPPING_TYPES)) {
          vec3_c at[3];
          for (int c = 0; c < 3; c++)
            at[c].Transform(out.positions[triangle.points[c]], surface.texture_space);
          const mapped_corner_c mapped[3] = {{&at[0], &triangle.coords[0]},
                                             {&at[1], &triangle.coords[1]},
                                             {&at[2], &triangle.coords[2]}};
          MapCorners(surface.mapping, mapped, 3);
        }
        out.triangles.push_back(triangle);
      }
    }
    if (out.positions.size() > size_t(INT32_MAX - total))
      Error("Out of memory!");
    total += int32_t(out.positions.size());
  }

  mesh.AllocatePoints(total);
  mesh_c::point_c *next_point = mesh.points.get();
  for (size_t k = 0; k < surfaces.size(); k++) {
    const surface_mesh_c &in = built[k];
    if (in.positions.empty())
      continue;
    mesh_c::point_c *first = next_point;
    for (size_t i = 0; i < in.positions.size(); i++) {
      first[i].position = in.positions[i];
      first[i].normal = in.normals[i];
    }
    next_point += in.positions.size();
    const int32_t count = int32_t(in.positions.size());
    const char *name = surfaces[k].name.c_str();
    if (!in.lines.empty()) {
      mesh_c::wire_mesh_c *wire = new mesh_c::wire_mesh_c(name, surfaces[k].material);
      mesh.elements.Append(wire);
      loadlwo_c::DrawLinesPlain(wire->material);
      wire->first_point = first;
      wire->point_count = count;
      wire->AllocateLines(int32_t(in.lines.size()));
      for (size_t j = 0; j < in.lines.size(); j++) {
        mesh_c::line_c &line = wire->lines[j];
        for (int c = 0; c < 2; c++)
          line.corners[c].point = first + in.lines[j].points[c];
        vec3_c middle = line.corners[0].point->position;
        middle.Add(line.corners[1].point->position).Scale(0.5f);
        NormalizeOrKeepZero(middle);
        line.normal = middle;
      }
    }
    if (!in.triangles.empty()) {
      mesh_c::tri_mesh_c *tri = new mesh_c::tri_mesh_c(name, surfaces[k].material);
      mesh.elements.Append(tri);
      tri->first_point = first;
      tri->point_count = count;
      tri->AllocateTriangles(int32_t(in.triangles.size()));
      for (size_t j = 0; j < in.triangles.size(); j++) {
        mesh_c::triangle_c &triangle = tri->triangles[j];
        for (int c = 0; c < 3; c++) {
          triangle.corners[c].point = first + in.triangles[j].points[c];
          triangle.corners[c].u = in.triangles[j].coords[c].u;
          triangle.corners[c].v = in.triangles[j].coords[c].v;
        }
        triangle.normal =
            FaceNormal(triangle.corners[0].point->position, triangle.corners[1].point->position,
                       triangle.corners[2].point->position);
      }
    }
  }
}
