// The LightWave object loader: the IFF walk and the chunks of points, surface names and
// polygons. Surfaces are read in loadlwo_surface.cpp, the mesh is built in loadlwo_mesh.cpp.

#include "loaders/loadlwo.h"

#include <cstring>
#include <memory>

#include "files/fshell.h"
#include "scene/mesh.h"

namespace {

const char *module = "K7R";

uint32_t LoadU32(const uint8_t *p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

float LoadF32(const uint8_t *p) {
  const uint32_t bits = LoadU32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint16_t LoadU16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }

} // namespace

loadlwo_c::reader_c loadlwo_c::reader_c::Span(size_t n) { return reader_c(Take(n), n, *errors); }

uint16_t loadlwo_c::reader_c::U16() { return LoadU16(Take(2)); }
uint32_t loadlwo_c::reader_c::U32() { return LoadU32(Take(4)); }
float loadlwo_c::reader_c::F32() { return LoadF32(Take(4)); }

const char *loadlwo_c::reader_c::PaddedName() {
  const uint8_t *start = at;
  const char *text = String();
  if ((at - start) % 2 != 0)
    Skip(1);
  return text;
}

bool loadlwo_c::reader_c::NextChunk(size_t size_bytes, uint32_t &id, reader_c &data) {
  if (Left() < 4 + size_bytes)
    return false;
  id = U32();
  const size_t size = size_bytes == 4 ? U32() : U16();
  if (Left() < size + (size & 1))
    EndOfFile();
  data = Span(size);
  Skip(size & 1);
  return true;
}

bool loadlwo_c::check_header(const ifsfile_c &file) {
  return check_header(file.GetData(), size_t(file.GetSize()));
}

bool loadlwo_c::check_header(const uint8_t *data, size_t size) {
  return size >= 12 && std::memcmp(data, "FORM", 4) == 0 && std::memcmp(data + 8, "LWOB", 4) == 0;
}

mesh_c *loadlwo_c::Load(const ifsfile_c &file, renderer_c *renderer) {
  loadlwo_c loader(file, renderer);
  std::unique_ptr<mesh_c> mesh(new mesh_c(file.GetPath()));
  loader.Parse();
  loader.ComputeNormals();
  mesh->AllocatePoints(loader.CountMeshPoints());
  loader.BuildElements(*mesh);
  mesh->Finish();
  return mesh.release();
}

loadlwo_c::loadlwo_c(const ifsfile_c &source, renderer_c *owner)
    : error_c(module, source.GetPath(), true), file(source), renderer(owner) {}

loadlwo_c::reader_c loadlwo_c::FormChunks(const ifsfile_c &file, const error_c &errors) {
  reader_c whole(file.GetData(), size_t(file.GetSize()), errors);
  whole.Skip(4);
  // 64 bits, so that the largest odd size does not wrap to 0 when its pad is added.
  uint64_t form_size = whole.U32();
  form_size += form_size & 1;
  if (uint64_t(file.GetSize()) < form_size + 8)
    errors.Error(end_of_file);
  // The form type counts in the form size; a form too small for it holds no chunks.
  return reader_c(file.GetData() + 12, form_size > 4 ? size_t(form_size - 4) : 0, errors);
}

void loadlwo_c::Parse() {
  reader_c form = FormChunks(file, *this);
  uint32_t id;
  reader_c chunk;
  while (form.NextChunk(4, id, chunk)) {
    switch (id) {
    case Id("PNTS"):
      ReadPoints(chunk);
      break;
    case Id("SRFS"):
      ReadSurfaceNames(chunk);
      break;
    case Id("POLS"):
      ReadPolygons(chunk);
      break;
    case Id("SURF"):
      ReadSurface(chunk);
      break;
    default:
      break;
    }
  }

  if (positions.empty())
    Error("List of points not found!");
  if (lines.empty() && triangles.empty())
    Error("List of polygons not found!");
}

void loadlwo_c::ReadPoints(reader_c chunk) {
  // A remainder shorter than a point is ignored.
  const size_t n = chunk.Left() / 12;
  const uint8_t *p = chunk.Take(n * 12);
  positions.clear();
  positions.resize(n);
  for (size_t i = 0; i < n; i++, p += 12)
    positions[i].Set(LoadF32(p), LoadF32(p + 4), LoadF32(p + 8));
}

void loadlwo_c::ReadSurfaceNames(reader_c chunk) {
  while (chunk.Left() > 0) {
    surface_c *surface = new surface_c(chunk.PaddedName());
    surfaces.Append(surface);
    surface_numbers.push_back(surface);
  }
}

void loadlwo_c::ReadPolygons(reader_c chunk) {
  // First pass: count, and refuse what cannot be drawn before anything is stored. It also
  // proves that every polygon lies inside the chunk, so the second pass reads unchecked.
  const size_t size = chunk.Left();
  const uint8_t *start = chunk.Take(size);
  const uint8_t *end = start + size;
  size_t line_count = 0, triangle_count = 0;
  for (const uint8_t *p = start; p < end;) {
    if (end - p < 2)
      Error(end_of_file);
    const uint16_t n = LoadU16(p);
    if (n == 3)
      triangle_count++;
    else if (n == 2)
      line_count++;
    else if (n == 1)
      Error("Free points not supported!");
    else
      Error("Polygons not supported!");
    const size_t bytes = 2 * (size_t(n) + 2);
    if (size_t(end - p) < bytes)
      Error(end_of_file);
    p += bytes;
  }

  lines.clear();
  triangles.clear();
  lines.resize(line_count);
  triangles.resize(triangle_count);
  line_c *line = lines.data();
  triangle_c *triangle = triangles.data();
  const size_t surface_count = surface_numbers.size();
  for (const uint8_t *p = start; p < end;) {
    const uint16_t n = LoadU16(p);
    const uint16_t s = LoadU16(p + 2 + 2 * n);
    if (s == 0)
      Error("Detail polygons not supported!");
    if (s > surface_count)
      Error("Material does not exist!");
    if (n == 3) {
      *triangle++ = {{LoadU16(p + 2), LoadU16(p + 4), LoadU16(p + 6)}, uint16_t(s - 1)};
      p += 10;
    } else {
      *line++ = {{LoadU16(p + 2), LoadU16(p + 4)}, uint16_t(s - 1)};
      p += 8;
    }
  }
}
