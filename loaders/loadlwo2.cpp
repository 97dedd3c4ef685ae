// The LightWave 6 object loader: the IFF walk and the chunks of tags, layers, points, polygons,
// polygon tags, texture coordinates and clips. Surfaces are read in loadlwo2_surface.cpp, the
// mesh is built in loadlwo2_mesh.cpp.
//
// Indices into points, polygons and clips are variable-length: two bytes, or four when the first
// byte is 0xFF. Names are zero-terminated and padded to an even length.

#include "loaders/loadlwo2.h"

#include <cstring>
#include <memory>

#include "files/fshell.h"

namespace {

const char *module = "K7R";

// The polygon types that hold geometry the engine draws.
constexpr uint32_t face_type = loadlwo_c::Id("FACE");

} // namespace

bool loadlwo2_c::check_header(const ifsfile_c &file) {
  return check_header(file.GetData(), size_t(file.GetSize()));
}

bool loadlwo2_c::check_header(const uint8_t *data, size_t size) {
  return size >= 12 && std::memcmp(data, "FORM", 4) == 0 &&
         (std::memcmp(data + 8, "LWO2", 4) == 0 || std::memcmp(data + 8, "LWO3", 4) == 0);
}

mesh_c *loadlwo2_c::Load(const ifsfile_c &file, renderer_c *renderer) {
  loadlwo2_c loader(file, renderer);
  if (file.GetSize() >= 12 && std::memcmp(file.GetData() + 8, "LWO3", 4) == 0)
    loader.Error("LWO3 objects not supported!");
  std::unique_ptr<mesh_c> mesh(new mesh_c(file.GetPath()));
  loader.Parse();
  loader.AcquireMaps();
  loader.BuildMesh(*mesh);
  mesh->Finish();
  return mesh.release();
}

loadlwo2_c::loadlwo2_c(const ifsfile_c &source, renderer_c *owner)
    : error_c(module, source.GetPath(), true), file(source), renderer(owner) {
  surfaces.emplace_back();
  surfaces[0].name = "Default";
  const float grey = 200.0f / 255.0f;
  surfaces[0].material.color.Set(grey, grey, grey);
  surfaces[0].material.diffusion = 1.0f;
}

uint32_t loadlwo2_c::Index(reader_c &data) {
  const uint16_t high = data.U16();
  if ((high >> 8) != 0xFF)
    return high;
  return (uint32_t(high & 0xFF) << 16) | data.U16();
}

void loadlwo2_c::Parse() {
  reader_c form = loadlwo_c::FormChunks(file, *this);
  uint32_t id;
  reader_c chunk;
  while (form.NextChunk(4, id, chunk)) {
    switch (id) {
    case loadlwo_c::Id("TAGS"):
      ReadTags(chunk);
      break;
    case loadlwo_c::Id("LAYR"):
      ReadLayer(chunk);
      break;
    case loadlwo_c::Id("PNTS"):
      ReadPoints(chunk);
      break;
    case loadlwo_c::Id("POLS"):
      ReadPolygons(chunk);
      break;
    case loadlwo_c::Id("PTAG"):
      ReadPolygonTags(chunk);
      break;
    case loadlwo_c::Id("VMAP"):
      ReadUvMap(chunk, false);
      break;
    case loadlwo_c::Id("VMAD"):
      ReadUvMap(chunk, true);
      break;
    case loadlwo_c::Id("CLIP"):
      ReadClip(chunk);
      break;
    case loadlwo_c::Id("SURF"):
      ReadSurface(chunk);
      break;
    default:
      break;
    }
  }

  if (positions.empty())
    Error("List of points not found!");
  if (polygons.empty())
    Error("List of polygons not found!");
  if (left_out)
    Warn("Points, curves, patches and bones are not drawn!");
}

void loadlwo2_c::ReadTags(reader_c chunk) {
  // Tags add up over the file; polygon tags count from the first.
  while (chunk.Left() > 0)
    tags.emplace_back(chunk.PaddedName());
}

void loadlwo2_c::ReadLayer(reader_c chunk) {
  // The number, flags, pivot, name and parent are read for their bounds: every layer's points
  // join the one mesh where the file puts them.
  chunk.Skip(2 + 2 + 12);
  chunk.PaddedName();
  if (chunk.Left() > 0)
    chunk.U16();
}

void loadlwo2_c::ReadPoints(reader_c chunk) {
  // A remainder shorter than a point is ignored, as in LightWave 5 objects.
  const size_t n = chunk.Left() / 12;
  layer_first_point = positions.size();
  positions.reserve(positions.size() + n);
  for (size_t i = 0; i < n; i++) {
    const float x = chunk.F32(), y = chunk.F32(), z = chunk.F32();
    positions.emplace_back(x, y, z);
  }
}

void loadlwo2_c::ReadPolygons(reader_c chunk) {
  const uint32_t type = chunk.U32();
  last_first_polygon = polygons.size();
  last_polygon_count = 0;
  last_polygons_kept = type == face_type;
  const size_t layer_points = positions.size() - layer_first_point;
  while (chunk.Left() > 0) {
    // The low ten bits count the corners; the high six are flags.
    const uint32_t count = chunk.U16() & 0x3FF;
    const uint32_t first = uint32_t(corners.size());
    for (uint32_t k = 0; k < count; k++) {
      const uint32_t point = Index(chunk);
      if (!last_polygons_kept)
        continue;
      if (point >= layer_points)
        Error("Point does not exist!");
      corners.push_back(uint32_t(layer_first_point + point));
    }
    last_polygon_count++;
    if (last_polygons_kept)
      polygons.push_back({first, count, 0});
    if (count < 2 || !last_polygons_kept)
      left_out = true;
  }
}

void loadlwo2_c::ReadPolygonTags(reader_c chunk) {
  const bool surface_tags = chunk.U32() == loadlwo_c::Id("SURF");
  while (chunk.Left() > 0) {
    const uint32_t polygon = Index(chunk);
    const uint16_t tag = chunk.U16();
    if (!surface_tags || !last_polygons_kept)
      continue;
    if (polygon >= last_polygon_count)
      Error("Face does not exist!");
    if (tag >= tags.size())
      Error("Material does not exist!");
    polygons[last_first_polygon + polygon].surface = SurfaceOfTag(tag);
  }
}

void loadlwo2_c::ReadUvMap(reader_c chunk, bool per_polygon) {
  const uint32_t type = chunk.U32();
  const uint16_t dimension = chunk.U16();
  const char *name = chunk.PaddedName();
  // Only two-dimensional texture coordinates are read; every other map is stepped over.
  if (type != loadlwo_c::Id("TXUV") || dimension != 2)
    return;
  uv_map_c &map = uv_maps[name];
  const size_t layer_points = positions.size() - layer_first_point;
  while (chunk.Left() > 0) {
    const uint32_t point = Index(chunk);
    const uint32_t polygon = per_polygon ? Index(chunk) : 0;
    mapcoord_c uv;
    uv.u = chunk.F32();
    uv.v = chunk.F32();
    if (point >= layer_points)
      Error("Point does not exist!");
    const uint32_t global_point = uint32_t(layer_first_point + point);
    if (!per_polygon) {
      map.point_uv[global_point] = uv;
      continue;
    }
    if (!last_polygons_kept)
      continue;
    if (polygon >= last_polygon_count)
      Error("Face does not exist!");
    map.corner_uv[{uint32_t(last_first_polygon + polygon), global_point}] = uv;
  }
}

void loadlwo2_c::ReadClip(reader_c chunk) {
  const uint32_t index = chunk.U32();
  clips[index].clear(); // a clip that is no still (a sequence, a movie) gives no picture
  uint32_t id;
  reader_c data;
  while (chunk.NextChunk(2, id, data))
    if (id == loadlwo_c::Id("STIL")) {
      // Names use "/" between folders, the engine "\".
      std::string name = data.PaddedName();
      for (char &c : name)
        if (c == '/')
          c = '\\';
      clips[index] = name;
    }
}

uint32_t loadlwo2_c::SurfaceOfTag(uint32_t tag) {
  if (tag_surface.size() < tags.size())
    tag_surface.resize(tags.size(), -1);
  if (tag_surface[tag] < 0)
    tag_surface[tag] = int32_t(SurfaceNamed(tags[tag]));
  return uint32_t(tag_surface[tag]);
}

uint32_t loadlwo2_c::SurfaceNamed(const std::string &name) {
  const auto found = surface_numbers.emplace(name, uint32_t(surfaces.size()));
  if (found.second) {
    surfaces.emplace_back();
    surfaces.back().name = name;
  }
  return found.first->second;
}
