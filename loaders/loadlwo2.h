#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "loaders/loadlwo.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/texture_mapping.h"
#include "scene/vecmath.h"

class ifsfile_c;
class renderer_c;

// Reads a LightWave 6 object (an IFF form of type "LWO2") into one mesh named after the file:
// the geometry of every layer joins that mesh, each layer's points where the file puts them (a
// layer's pivot moves nothing). Polygons of type "FACE" of any size become triangles by ear
// clipping, faces of two points become lines; single points and the polygons of every other
// type (curves, patches, metaballs, bones) are left out with one warning for the file. Each
// surface that has polygons becomes elements over its own contiguous range of the mesh's
// points, as the LightWave 5 loader makes them: a point that two surfaces share is copied into
// both, and within a surface a point is split where its polygons give it different texture
// coordinates or, beyond the surface's smoothing angle, different normals. Polygons without a
// surface, or whose surface the file does not describe, take the grey "Default" surface.
//
// A surface reads its colour, diffuse, specular, glossiness, luminosity, transparency and
// reflection levels (each as its constant value: envelopes are not followed), its sidedness and
// its smoothing angle, and the first enabled image layer of its colour channel: planar,
// cylindrical, spherical and cubic projections with their axis, centre, size and rotation
// through the engine's texture mapping, or the texture coordinates of the named "TXUV" map
// (per point, "VMAP", and per polygon corner, "VMAD"); the image is the still of the clip it
// names (a clip of another kind leaves the surface its colour). Whatever else a chunk or sub-chunk
// holds is stepped over by its size.
//
// Errors are fatal with module "K7R" and the file's full name as item (the surface name for a
// surface's own errors), in the messages of the LightWave 5 loader: a chunk, sub-chunk, name,
// index or value that runs past what holds it is "Unexpected end of file!", an index past the
// points "Point does not exist!", past the polygons "Face does not exist!", past the tags or
// clips "Material does not exist!" and "Index out of range!".
class loadlwo2_c : public error_c {
public:
  // At least 12 bytes, "FORM" at 0 and "LWO2" or "LWO3" at 8: the LightWave objects this
  // loader answers for, the newer form to refuse by name.
  static bool check_header(const ifsfile_c &file);
  static bool check_header(const uint8_t *data, size_t size);
  // The mesh of the file, owned by the caller; an "LWO3" form is "LWO3 objects not supported!".
  // The renderer's image caches give the maps.
  static mesh_c *Load(const ifsfile_c &file, renderer_c *renderer);

private:
  using reader_c = loadlwo_c::reader_c;
  static constexpr const char *end_of_file = "Unexpected end of file!";

  // How a surface is drawn, from its "SURF" chunk; a surface without one keeps the defaults.
  struct surface_c {
    std::string name;
    bool described = false; // a "SURF" chunk was read
    material_c material;
    float smoothing_angle = 0.0f; // radians; 0 is flat
    // The colour image layer.
    bool textured = false;
    uint32_t clip = 0;  // the image's clip index
    bool uv = false;    // through a "TXUV" map rather than a projection
    std::string uv_map; // its name
    bool filtering = false;
    texture_mapping_c mapping;
    mat34_c texture_space; // object space to the texture's: centre and rotation undone
  };

  // A face: its corners (global point numbers) in the corner list and its surface, an index
  // into the surfaces. Faces of fewer than two corners are kept only for the numbering of the
  // chunks that refer to them, and drawn not.
  struct polygon_c {
    uint32_t first_corner;
    uint32_t corner_count;
    uint32_t surface;
  };

  // The coordinates of one "TXUV" map: per point, and per corner of a polygon (keyed by the
  // global polygon and point numbers).
  struct uv_map_c {
    std::map<uint32_t, mapcoord_c> point_uv;
    std::map<std::pair<uint32_t, uint32_t>, mapcoord_c> corner_uv;
  };

  loadlwo2_c(const ifsfile_c &file, renderer_c *renderer);

  void Parse();
  // The variable-length index: two bytes, or four when the first is 0xFF (its low 24 bits).
  static uint32_t Index(reader_c &data);
  void ReadTags(reader_c chunk);
  void ReadLayer(reader_c chunk);
  void ReadPoints(reader_c chunk);
  void ReadPolygons(reader_c chunk);
  void ReadPolygonTags(reader_c chunk);
  void ReadUvMap(reader_c chunk, bool per_polygon);
  void ReadClip(reader_c chunk);
  // loadlwo2_surface.cpp
  void ReadSurface(reader_c chunk);
  void ReadBlock(reader_c block, surface_c &surface);
  // Turns each textured surface's clip into its colour map once every chunk is read.
  void AcquireMaps();

  // loadlwo2_mesh.cpp: the polygons grouped by surface, triangulated, their points split and
  // numbered, and the elements built.
  void BuildMesh(mesh_c &mesh);
  // The surface of a tag, or of a name, made (undescribed) when first asked for.
  uint32_t SurfaceOfTag(uint32_t tag);
  uint32_t SurfaceNamed(const std::string &name);

  const ifsfile_c &file;
  renderer_c *renderer;
  std::vector<std::string> tags;
  std::vector<surface_c> surfaces;                 // the default surface first
  std::map<std::string, uint32_t> surface_numbers; // the others by name
  std::vector<int32_t> tag_surface;                // per tag, its surface or -1 before it is needed
  std::map<uint32_t, std::string> clips;           // clip index to image name

  std::vector<vec3_c> positions; // every layer's points
  size_t layer_first_point = 0;  // of the last "PNTS"
  std::vector<polygon_c> polygons;
  std::vector<uint32_t> corners;
  // The polygons of the last "POLS": their first global number and count, and whether they
  // were kept (faces) or left out (another type).
  size_t last_first_polygon = 0;
  size_t last_polygon_count = 0;
  bool last_polygons_kept = false;
  bool left_out = false; // a polygon that is not drawn, for the one warning
  std::map<std::string, uv_map_c> uv_maps;
};
