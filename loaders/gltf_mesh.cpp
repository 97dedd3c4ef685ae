// Meshes of glTF documents: primitives read through checked accessors, assembled into the
// engine's elements, triangles and lines.

#include "loaders/gltf_mesh.h"

#include <algorithm>

#include "base/error.h"
#include "loaders/face_normals.h"
#include "loaders/gltf_axes.h"
#include "loaders/gltf_material.h"
#include "scene/mesh.h"

namespace {

const char *module = "K7R";

// One primitive as read: its vertices in the engine's axes, and the corners of its triangles
// (three each, in the engine's winding) or lines (two each), indexing those vertices.
struct primitive_c {
  // -1 when the primitive names no material; Get then gives the default.
  int material = -1;
  bool lines = false;
  std::vector<vec3_c> positions;
  std::vector<vec3_c> normals; // empty when the file gives none
  std::vector<float> uvs;      // two per vertex; empty when the file gives none
  std::vector<uint32_t> corners;
  // A target without POSITION gets count zero vectors. It moves nothing but keeps target numbers
  // aligned with the weights.
  std::vector<std::vector<vec3_c>> targets; // position displacements per morph target
};

int Attribute(const tinygltf::Primitive &primitive, const char *name) {
  const auto found = primitive.attributes.find(name);
  // -1 when the primitive lacks the attribute.
  return found == primitive.attributes.end() ? -1 : found->second;
}

std::vector<vec3_c> Vectors(const gltf_reader_c &reader, int accessor) {
  const std::vector<float> values = reader.Floats(accessor, TINYGLTF_TYPE_VEC3);
  // Three floats per vector, each triple turned into the engine's axes.
  std::vector<vec3_c> vectors(values.size() / 3);
  for (size_t i = 0; i < vectors.size(); i++)
    vectors[i] = FromGltf(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
  return vectors;
}

// The corners the mode makes of the vertex sequence. The format's front faces wind
// counter-clockwise in its right-handed axes; with z negated they wind the other way round as
// the engine sees them, so each triangle's last two corners are swapped.
void Assemble(int mode, const std::vector<uint32_t> &sequence, primitive_c &primitive) {
  // Worked strip example: sequence 0,1,2,3 gives (0,1,2) and, swapped for the odd step, (2,1,3).
  // These are stored as 0,2,1 and 2,3,1. A fan 0,1,2,3 stores 1,0,2 and 2,0,3.
  const size_t n = sequence.size();
  std::vector<uint32_t> &out = primitive.corners;
  auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) { out.insert(out.end(), {a, c, b}); };
  switch (mode) {
  case TINYGLTF_MODE_TRIANGLES:
    // Trailing indices that make no whole triangle are dropped: 7 indices give 2 triangles.
    for (size_t i = 0; i + 2 < n; i += 3)
      triangle(sequence[i], sequence[i + 1], sequence[i + 2]);
    break;
  case TINYGLTF_MODE_TRIANGLE_STRIP:
    for (size_t i = 0; i + 2 < n; i++)
      if (i % 2 == 0)
        triangle(sequence[i], sequence[i + 1], sequence[i + 2]);
      else
        triangle(sequence[i + 1], sequence[i], sequence[i + 2]);
    break;
  case TINYGLTF_MODE_TRIANGLE_FAN:
    for (size_t i = 1; i + 1 < n; i++)
      triangle(sequence[i], sequence[i + 1], sequence[0]);
    break;
  case TINYGLTF_MODE_LINE:
    primitive.lines = true;
    for (size_t i = 0; i + 1 < n; i += 2)
      out.insert(out.end(), {sequence[i], sequence[i + 1]});
    break;
  case TINYGLTF_MODE_LINE_LOOP:
  case TINYGLTF_MODE_LINE_STRIP:
    primitive.lines = true;
    for (size_t i = 0; i + 1 < n; i++)
      out.insert(out.end(), {sequence[i], sequence[i + 1]});
    // A loop closes only with more than two vertices, so a two-vertex loop is a single segment,
    // not two.
    if (mode == TINYGLTF_MODE_LINE_LOOP && n > 2)
      out.insert(out.end(), {sequence[n - 1], sequence[0]});
    break;
  }
}

primitive_c ReadPrimitive(const gltf_reader_c &reader, const tinygltf::Primitive &source) {
  primitive_c primitive;
  primitive.material = source.material;
  const int position = Attribute(source, "POSITION");
  if (position < 0)
    reader.Error("Invalid glTF file!");
  primitive.positions = Vectors(reader, position);
  const size_t count = primitive.positions.size();
  // Counts above a quarter of INT32_MAX are refused before anything is sized by them.
  if (count > size_t(INT32_MAX / 4))
    reader.Error("Out of memory!");

  std::vector<uint32_t> sequence;
  if (source.indices >= 0) {
    sequence = reader.Integers(source.indices);
    // Every index is checked against the vertex count before the corners use it. An index equal to
    // the count is already out of range.
    for (uint32_t index : sequence)
      if (index >= count)
        reader.Error("Index out of range!");
  } else {
    // Without indices the vertices are taken in order, 0 to count - 1.
    sequence.resize(count);
    for (size_t i = 0; i < count; i++)
      sequence[i] = uint32_t(i);
  }
  Assemble(source.mode, sequence, primitive);

  const int normal = Attribute(source, "NORMAL");
  if (normal >= 0) {
    primitive.normals = Vectors(reader, normal);
    // Normals and coordinates must be one per vertex, as FillElement indexes them alongside the
    // positions.
    if (primitive.normals.size() != count)
      reader.Error("Invalid accessor!");
    for (vec3_c &n : primitive.normals)
      NormalizeOrKeepZero(n);
  }
  const int uv = Attribute(source, "TEXCOORD_0");
  if (uv >= 0) {
    primitive.uvs = reader.Floats(uv, TINYGLTF_TYPE_VEC2);
    if (primitive.uvs.size() != 2 * count)
      reader.Error("Invalid accessor!");
  }
  for (const std::map<std::string, int> &target : source.targets) {
    const auto displaced = target.find("POSITION");
    primitive.targets.push_back(displaced == target.end() ? std::vector<vec3_c>(count)
                                                          : Vectors(reader, displaced->second));
    if (primitive.targets.back().size() != count)
      reader.Error("Invalid accessor!");
  }
  return primitive;
}

// Point normals where the file gives none: the sum of the adjacent faces' normals, normalised.
void ComputePointNormals(primitive_c &primitive) {
  primitive.normals.assign(primitive.positions.size(), vec3_c());
  if (primitive.lines)
    return;
  const std::vector<vec3_c> &p = primitive.positions;
  for (size_t i = 0; i + 2 < primitive.corners.size(); i += 3) {
    const uint32_t *c = &primitive.corners[i];
    const vec3_c face = FaceNormal(p[c[0]], p[c[1]], p[c[2]]);
    for (int k = 0; k < 3; k++)
      primitive.normals[c[k]].Add(face);
  }
  for (vec3_c &normal : primitive.normals)
    NormalizeOrKeepZero(normal);
}

// points is this primitive's slice of the mesh's point array, so its corner indices, relative to
// the primitive, address it directly.
void FillElement(mesh_c &mesh, mesh_c::point_c *points, const primitive_c &primitive,
                 gltf_materials_c &materials) {
  const material_c &material = materials.Get(primitive.material);
  const std::string name = materials.NameOf(primitive.material);
  for (size_t i = 0; i < primitive.positions.size(); i++) {
    points[i].position = primitive.positions[i];
    points[i].normal = primitive.normals[i];
  }
  auto corner = [&](mesh_c::vertex_c &vertex, uint32_t index) {
    vertex.point = points + index;
    // Without coordinates the corners' u and v are left as vertex_c holds them.
    if (!primitive.uvs.empty()) {
      vertex.u = primitive.uvs[2 * index];
      vertex.v = primitive.uvs[2 * index + 1];
    }
  };
  mesh_c::element_c *made;
  if (primitive.lines) {
    auto *element = new mesh_c::wire_mesh_c(name.c_str(), material);
    mesh.elements.Append(element);
    element->AllocateLines(int32_t(primitive.corners.size() / 2));
    for (int32_t j = 0; j < element->line_count; j++)
      for (int k = 0; k < 2; k++)
        corner(element->lines[j].corners[k], primitive.corners[size_t(2 * j + k)]);
    made = element;
  } else {
    auto *element = new mesh_c::tri_mesh_c(name.c_str(), material);
    mesh.elements.Append(element);
    element->AllocateTriangles(int32_t(primitive.corners.size() / 3));
    for (int32_t j = 0; j < element->triangle_count; j++) {
      mesh_c::triangle_c &triangle = element->triangles[j];
      for (int k = 0; k < 3; k++)
        corner(triangle.corners[k], primitive.corners[size_t(3 * j + k)]);
      // Computed from the already swapped corners, so it follows the engine's winding.
      triangle.normal =
          FaceNormal(triangle.corners[0].point->position, triangle.corners[1].point->position,
                     triangle.corners[2].point->position);
    }
    made = element;
  }
  // Records the element's slice of the shared point array.
  made->first_point = points;
  made->point_count = int32_t(primitive.positions.size());
  if (primitive.lines)
    made->ComputeNormals();
}

} // namespace

void gltf_morph_c::SetWeights(const float *weights, size_t count) {
  // Runs every frame a weight channel plays: the points are written in place.
  const size_t targets = std::min(count, displacements.size());
  for (size_t i = 0; i < base.size(); i++) {
    vec3_c &p = mesh.points[i].position;
    // Starting from the base each time means weights never accumulate across frames.
    p = base[i];
    for (size_t t = 0; t < targets; t++) {
      const vec3_c &d = displacements[t][i];
      const float w = weights[t];
      p.Set(p.x + w * d.x, p.y + w * d.y, p.z + w * d.z);
    }
  }
  // Moved points change the face normals and the bounds, so both are recomputed after every
  // change.
  for (mesh_c::element_c *element = mesh.elements.Head(); element; element = element->Next())
    element->ComputeNormals();
  mesh.ComputeBoundingBox();
}

std::unique_ptr<mesh_c> BuildGltfMesh(const gltf_reader_c &reader, gltf_materials_c &materials,
                                      int mesh_index, const std::string &name,
                                      const std::vector<double> &node_weights,
                                      std::shared_ptr<gltf_morph_c> &morph, bool &points_warned) {
  const tinygltf::Mesh &source = reader.At(reader.model.meshes, mesh_index);
  std::vector<primitive_c> primitives;
  size_t total = 0, target_count = 0;
  for (const tinygltf::Primitive &primitive : source.primitives) {
    if (primitive.mode < TINYGLTF_MODE_POINTS || primitive.mode > TINYGLTF_MODE_TRIANGLE_FAN)
      reader.Error("Invalid glTF file!");
    // Points are skipped. The caller's flag limits the warning to once across all the meshes it
    // builds.
    if (primitive.mode == TINYGLTF_MODE_POINTS) {
      if (!points_warned)
        Warning(module, reader.GetPath(), "Point primitives are not drawn!");
      points_warned = true;
      continue;
    }
    primitives.push_back(ReadPrimitive(reader, primitive));
    if (primitives.back().normals.empty())
      ComputePointNormals(primitives.back());
    total += primitives.back().positions.size();
    target_count = std::max(target_count, primitives.back().targets.size());
    // The running total of points is limited as each primitive's count is, since all share one
    // array sized by an int32.
    if (total > size_t(INT32_MAX / 4))
      reader.Error("Out of memory!");
  }

  std::unique_ptr<mesh_c> mesh(new mesh_c(name.c_str()));
  // One array holds every primitive's points; each primitive fills the next consecutive slice.
  mesh->AllocatePoints(int32_t(total));
  size_t first = 0;
  for (const primitive_c &primitive : primitives) {
    FillElement(*mesh, mesh->points.get() + first, primitive, materials);
    first += primitive.positions.size();
  }

  // Cleared first, so a mesh without targets leaves no morph from an earlier call.
  morph.reset();
  if (target_count > 0) {
    std::vector<vec3_c> base(total);
    // A primitive with fewer targets than the mesh keeps zero displacements for its points in the
    // higher targets.
    std::vector<std::vector<vec3_c>> displacements(target_count, std::vector<vec3_c>(total));
    first = 0;
    for (const primitive_c &primitive : primitives) {
      for (size_t i = 0; i < primitive.positions.size(); i++) {
        base[first + i] = primitive.positions[i];
        for (size_t t = 0; t < primitive.targets.size(); t++)
          displacements[t][first + i] = primitive.targets[t][i];
      }
      first += primitive.positions.size();
    }
    morph.reset(new gltf_morph_c(*mesh, std::move(base), std::move(displacements)));
    // The node's own weights take precedence over the mesh's.
    const std::vector<double> &weights = node_weights.empty() ? source.weights : node_weights;
    std::vector<float> initial(weights.begin(), weights.end());
    bool any = false;
    for (float w : initial)
      any = any || w != 0.0f;
    // All-zero weights would reproduce the base positions the points already hold, so the work is
    // skipped.
    if (any)
      morph->SetWeights(initial.data(), initial.size());
  }
  mesh->Finish();
  return mesh;
}
