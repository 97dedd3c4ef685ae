#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/lists.h"
#include "loaders/byte_reader.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/texture_mapping.h"
#include "scene/vecmath.h"

class ifsfile_c;
class renderer_c;

// Reads a LightWave object (an IFF form of type "LWOB") into one mesh named after the file. Each
// surface that has polygons becomes elements over its own contiguous range of the mesh's points
// (its lines, then its triangles): a point that two surfaces share is copied into both ranges. Each
// surface becomes a material with its image maps and texture mapping; face and point normals are
// computed, and the mesh is finished. Only triangles and lines are accepted: objects must be
// triangulated before use.
//
// Errors are fatal with module "K7R" and the file's full name as item (the surface name for a
// surface's own errors). Every read is bounds-checked: a chunk, sub-chunk, name, string or
// polygon that runs past what holds it is "Unexpected end of file!". All numbers are
// big-endian; chunks and sub-chunks are padded to even sizes.
class loadlwo_c : public error_c {
public:
  // At least 12 bytes, "FORM" at 0 and "LWOB" at 8.
  static bool check_header(const ifsfile_c &file);
  static bool check_header(const uint8_t *data, size_t size);
  // The mesh of the file, owned by the caller. The renderer's image caches give the maps.
  static mesh_c *Load(const ifsfile_c &file, renderer_c *renderer);

  // A chunk or sub-chunk identifier as the big-endian number its four bytes make.
  static constexpr uint32_t Id(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
  }

  // Big-endian reads over a span of the file; the tools that rewrite objects read with it too.
  class reader_c : public byte_reader_c {
  public:
    using byte_reader_c::byte_reader_c;
    // A reader over the next n bytes; this one moves past them.
    reader_c Span(size_t n);
    uint16_t U16();
    uint32_t U32();
    float F32();
    // A zero-terminated text whose pad byte, when that makes it even, also lies in the span.
    const char *PaddedName();
    // The next IFF chunk (a size of size_bytes = 4 bytes) or sub-chunk (2): its ID and a reader
    // over its data; this one moves past the pad byte of an odd size too. False once fewer
    // bytes than a header are left; data that runs past the end is "Unexpected end of file!".
    bool NextChunk(size_t size_bytes, uint32_t &id, reader_c &data);
  };

  // Lines are drawn plain: no maps, no reflection or bumps, from both sides, not outlined.
  static void DrawLinesPlain(material_c &material);

  // A reader over the chunks of the file's form, after its type: "Unexpected end of file!"
  // when the file is shorter than the form's size (padded to even) says.
  static reader_c FormChunks(const ifsfile_c &file, const error_c &errors);

private:
  static constexpr const char *end_of_file = "Unexpected end of file!";

  // One surface of "SRFS": the material and texture mapping that "SURF" fills, and where its
  // primitives land in the mesh.
  class surface_c : public virtual_dl_item_c<surface_c> {
  public:
    // The material's defaults; the surface named "Default" is grey and fully diffuse.
    explicit surface_c(const char *surface_name);

    material_c material;
    texture_mapping_c mapping;
    int32_t point_count = 0; // mesh points it uses
    int32_t line_count = 0;
    int32_t triangle_count = 0;
    int32_t first_point = 0; // its first mesh point
  };

  // Polygons as the file gives them: point indices, and the surface as an index into the list.
  struct line_c {
    uint16_t points[2];
    uint16_t surface;
  };
  struct triangle_c {
    uint16_t points[3];
    uint16_t surface;
  };

  loadlwo_c(const ifsfile_c &file, renderer_c *renderer);

  void Parse();
  void ReadPoints(reader_c chunk);
  void ReadSurfaceNames(reader_c chunk);
  void ReadPolygons(reader_c chunk);
  void ReadSurface(reader_c chunk);
  struct surface_images_c;
  // The sub-chunks that set a number or flag of the material; false for any other.
  static bool ReadMaterialValue(uint32_t id, reader_c &data, material_c &material);
  // The sub-chunks of reflection and textures; any other is skipped.
  void ReadTextureValue(uint32_t id, reader_c &data, surface_c &surface, surface_images_c &images);
  // Turns a surface's image names into maps once its sub-chunks are read.
  void AcquireMaps(surface_c &surface, const surface_images_c &images);

  // "Point does not exist!" for an index past the points, then the point normals: the sum of
  // the faces' (after the radial normals of an object with lines), normalised.
  void ComputeNormals();
  // Groups the polygons by surface and counts the mesh points each surface uses; returns the
  // total.
  int32_t CountMeshPoints();
  // The elements of every surface over its own range of the mesh's points, which it fills.
  void BuildElements(mesh_c &mesh);
  // The file index of the j-th line or triangle of the k-th surface.
  int32_t LineOf(size_t k, int32_t j) const {
    const int32_t at = line_start[k] + j;
    return line_order.empty() ? at : line_order[at];
  }
  int32_t TriangleOf(size_t k, int32_t j) const {
    const int32_t at = triangle_start[k] + j;
    return triangle_order.empty() ? at : triangle_order[at];
  }

  const ifsfile_c &file;
  renderer_c *renderer;
  virtual_dl_node_c<surface_c> surfaces;    // owned, in "SRFS" order
  std::vector<surface_c *> surface_numbers; // the list again, for numbers from "POLS"

  std::vector<vec3_c> positions; // the file's points
  std::vector<vec3_c> normals;
  std::vector<line_c> lines;
  std::vector<triangle_c> triangles;
  std::vector<vec3_c> line_normals;
  std::vector<vec3_c> triangle_normals;

  // Where each surface's polygons start in the order; the order itself is empty while the file
  // lists them grouped by surface in list order, as files usually do.
  std::vector<int32_t> line_start, triangle_start;
  std::vector<int32_t> line_order, triangle_order;
  // Per file point: which surface (and in which pass) numbered it last, and the number.
  std::vector<int32_t> owner, number;
};
