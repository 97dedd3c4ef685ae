// Triangulating a LightWave object: the form's chunks walked as the loader walks them, the
// "POLS" chunks written anew, everything else copied.
//
// A polygon in "POLS" is a 16-bit point count, that many 16-bit point indices and a signed
// 16-bit surface number. A negative surface number -s means surface s with detail polygons
// after it: a 16-bit count, then the detail polygons in the same layout, any of which may carry
// details of its own. The count is all sixteen bits: this form has no flag bits in it.

#include "tools/lwob_triangulation.h"

#include <cstring>

#include "base/error.h"
#include "loaders/ear_clipping.h"
#include "loaders/loadlwo.h"

namespace {

using reader_c = loadlwo_c::reader_c;

// The engine reads files of up to this many bytes.
const size_t largest_file = 0x7FFFFFFF;

void PutU16(std::vector<uint8_t> &out, uint32_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

void SetU32(uint8_t *p, uint32_t value) {
  for (int i = 0; i < 4; i++)
    p[i] = uint8_t(value >> (24 - 8 * i));
}

// One chunk of the form: its identifier, its data, and all its bytes (header, data, pad byte).
struct chunk_c {
  uint32_t id;
  reader_c data;
  const uint8_t *start;
  size_t length;
};

class lwob_rewriter_c {
public:
  explicit lwob_rewriter_c(const char *name) : errors("K7R", name, true) {}

  // The whole file rewritten; changes says whether anything needed it.
  std::vector<uint8_t> Rewrite(const std::vector<uint8_t> &bytes);

  lwob_changes_c changes;

private:
  // The chunks in file order, as the loader finds them; rest is what follows the last whole
  // chunk inside the form.
  std::vector<chunk_c> Chunks(const std::vector<uint8_t> &bytes, reader_c &rest) const;
  void ReadPoints(reader_c chunk);
  void RewritePolygons(reader_c chunk, std::vector<uint8_t> &out);
  // Skips the detail polygons after a polygon of negative surface number.
  void SkipDetails(reader_c &chunk);
  void Keep(uint16_t count, const uint8_t *indices, uint16_t surface, std::vector<uint8_t> &out);
  void Split(uint16_t count, const uint8_t *indices, uint16_t surface, std::vector<uint8_t> &out);

  error_c errors;
  std::vector<ear_clipping_c::point_c> points;
  ear_clipping_c clipping;
  std::vector<ear_clipping_c::point_c> corners;
  std::vector<uint16_t> corner_points;
  std::vector<int32_t> triangles;
};

std::vector<chunk_c> lwob_rewriter_c::Chunks(const std::vector<uint8_t> &bytes,
                                             reader_c &rest) const {
  reader_c whole(bytes.data(), bytes.size(), errors);
  whole.Skip(4);
  uint64_t form_size = whole.U32();
  form_size += form_size & 1;
  if (bytes.size() < form_size + 8)
    errors.Error("Unexpected end of file!");
  reader_c form(bytes.data() + 12, form_size > 4 ? size_t(form_size - 4) : 0, errors);
  std::vector<chunk_c> chunks;
  while (form.Left() >= 8) {
    const uint8_t *start = form.Take(8);
    reader_c header(start, 8, errors);
    const uint32_t id = header.U32();
    const uint32_t size = header.U32();
    const uint64_t padded = uint64_t(size) + (size & 1);
    if (form.Left() < padded)
      errors.Error("Unexpected end of file!");
    reader_c data = form.Span(size);
    form.Skip(size_t(padded - size));
    chunks.push_back({id, data, start, size_t(8 + padded)});
  }
  rest = form;
  return chunks;
}

std::vector<uint8_t> lwob_rewriter_c::Rewrite(const std::vector<uint8_t> &bytes) {
  reader_c rest;
  const std::vector<chunk_c> chunks = Chunks(bytes, rest);
  // The loader reads the chunks in order and checks the polygons' points only at the end, so
  // every polygon goes with the points of the last "PNTS", wherever that lies.
  for (const chunk_c &chunk : chunks)
    if (chunk.id == loadlwo_c::Id("PNTS"))
      ReadPoints(chunk.data);

  std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 12);
  for (const chunk_c &chunk : chunks) {
    if (chunk.id != loadlwo_c::Id("POLS")) {
      out.insert(out.end(), chunk.start, chunk.start + chunk.length);
      continue;
    }
    const size_t header = out.size();
    out.resize(header + 8);
    RewritePolygons(chunk.data, out);
    std::memcpy(&out[header], "POLS", 4);
    SetU32(&out[header + 4], uint32_t(out.size() - header - 8));
  }
  // What the form holds after its last chunk, and what the file holds after the form, as they
  // were. The form's size stays even: chunks and what is left of an even form are.
  const size_t form_end = out.size() + rest.Left();
  const uint8_t *after_chunks = rest.Take(rest.Left());
  out.insert(out.end(), after_chunks, bytes.data() + bytes.size());
  if (out.size() > largest_file)
    errors.Error("Out of memory!");
  SetU32(&out[4], uint32_t(form_end - 8));
  return out;
}

void lwob_rewriter_c::ReadPoints(reader_c chunk) {
  points.resize(chunk.Left() / 12); // a remainder shorter than a point is ignored
  for (ear_clipping_c::point_c &point : points) {
    point.x = chunk.F32();
    point.y = chunk.F32();
    point.z = chunk.F32();
  }
}

void lwob_rewriter_c::RewritePolygons(reader_c chunk, std::vector<uint8_t> &out) {
  while (chunk.Left() > 0) {
    const uint16_t count = chunk.U16();
    const uint8_t *indices = chunk.Take(2 * size_t(count));
    uint32_t surface = chunk.U16();
    if (surface & 0x8000) {
      SkipDetails(chunk);
      surface = 0x10000 - surface;
      changes.detail_lists_dropped++;
    }
    Keep(count, indices, uint16_t(surface), out);
    if (out.size() > largest_file)
      errors.Error("Out of memory!");
  }
}

void lwob_rewriter_c::SkipDetails(reader_c &chunk) {
  // A count kept as a number to go, not by recursion, so that details nested as deep as a
  // file likes cost no stack.
  uint64_t left = chunk.U16();
  for (; left > 0; left--) {
    const uint16_t count = chunk.U16();
    chunk.Skip(2 * size_t(count));
    if (chunk.U16() & 0x8000)
      left += chunk.U16();
    changes.details_dropped++;
  }
}

void lwob_rewriter_c::Keep(uint16_t count, const uint8_t *indices, uint16_t surface,
                           std::vector<uint8_t> &out) {
  // The loader takes surface 0 for a detail polygon.
  if (surface == 0) {
    changes.details_dropped++;
  } else if (count == 0) {
    changes.empties_dropped++;
  } else if (count == 1) {
    changes.points_dropped++;
  } else if (count <= 3) {
    PutU16(out, count);
    out.insert(out.end(), indices, indices + 2 * count);
    PutU16(out, surface);
  } else {
    Split(count, indices, surface, out);
  }
}

void lwob_rewriter_c::Split(uint16_t count, const uint8_t *indices, uint16_t surface,
                            std::vector<uint8_t> &out) {
  if (points.empty())
    errors.Error("List of points not found!");
  reader_c list(indices, 2 * size_t(count), errors);
  corners.resize(count);
  corner_points.resize(count);
  for (uint16_t i = 0; i < count; i++) {
    corner_points[i] = list.U16();
    if (corner_points[i] >= points.size())
      errors.Error("Point does not exist!");
    corners[i] = points[corner_points[i]];
  }
  triangles.clear();
  clipping.Triangulate(corners, triangles);
  for (size_t i = 0; i < triangles.size(); i += 3) {
    PutU16(out, 3);
    for (size_t k = 0; k < 3; k++)
      PutU16(out, corner_points[triangles[i + k]]);
    PutU16(out, surface);
  }
  changes.polygons_split++;
  changes.triangles_made += count - 2;
}

} // namespace

bool lwob_changes_c::Any() const {
  return polygons_split || points_dropped || details_dropped || empties_dropped ||
         detail_lists_dropped;
}

lwob_changes_c TriangulateLwob(const char *name, std::vector<uint8_t> &bytes) {
  if (!loadlwo_c::check_header(bytes.data(), bytes.size()))
    return {};
  lwob_rewriter_c rewriter(name);
  std::vector<uint8_t> rewritten = rewriter.Rewrite(bytes);
  if (rewriter.changes.Any())
    bytes.swap(rewritten);
  return rewriter.changes;
}
