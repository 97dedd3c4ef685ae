#pragma once

// LightWave 6 objects written for tests: the chunks of the "LWO2" form, over the IFF pieces of
// lwo_bytes.h.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/loaders/lwo_bytes.h"

inline std::string Float3(float x, float y, float z) {
  return BeFloat(x) + BeFloat(y) + BeFloat(z);
}

// A variable-length index: two bytes below 0xFF00, else the four given (0xFF and 24 bits).
inline std::string Vx(uint32_t index) { return index < 0xFF00 ? Be16(index) : Be32(index); }

inline std::string TagsChunk(const std::vector<std::string> &tags) {
  std::string data;
  for (const std::string &tag : tags)
    data += Name(tag);
  return Chunk("TAGS", data);
}

// A layer of the number at the origin, without a name or parent.
inline std::string LayerChunk(uint16_t number = 0) {
  return Chunk("LAYR", Be16(number) + Be16(0) + Float3(0, 0, 0) + Name(""));
}

// Polygons of the type, each its corners' indices.
inline std::string FacesChunk(const std::vector<std::vector<uint32_t>> &polygons,
                              const std::string &type = "FACE") {
  std::string data = type;
  for (const std::vector<uint32_t> &polygon : polygons) {
    data += Be16(uint32_t(polygon.size()));
    for (uint32_t point : polygon)
      data += Vx(point);
  }
  return Chunk("POLS", data);
}

// "PTAG" of type "SURF": pairs of a polygon and a tag.
inline std::string SurfaceTagsChunk(const std::vector<std::pair<uint32_t, uint16_t>> &tags) {
  std::string data = "SURF";
  for (const auto &[polygon, tag] : tags)
    data += Vx(polygon) + Be16(tag);
  return Chunk("PTAG", data);
}

struct lwo2_uv_c {
  uint32_t point;
  float u, v;
};
struct lwo2_corner_uv_c {
  uint32_t point, polygon;
  float u, v;
};

inline std::string UvMapChunk(const std::string &name, const std::vector<lwo2_uv_c> &uvs) {
  std::string data = "TXUV" + Be16(2) + Name(name);
  for (const lwo2_uv_c &uv : uvs)
    data += Vx(uv.point) + BeFloat(uv.u) + BeFloat(uv.v);
  return Chunk("VMAP", data);
}

inline std::string UvCornerChunk(const std::string &name,
                                 const std::vector<lwo2_corner_uv_c> &uvs) {
  std::string data = "TXUV" + Be16(2) + Name(name);
  for (const lwo2_corner_uv_c &uv : uvs)
    data += Vx(uv.point) + Vx(uv.polygon) + BeFloat(uv.u) + BeFloat(uv.v);
  return Chunk("VMAD", data);
}

// "SURF": the name, an empty source name and the sub-chunks.
inline std::string Lwo2SurfaceChunk(const std::string &name, const std::string &sub_chunks) {
  return Chunk("SURF", Name(name) + Name("") + sub_chunks);
}

// A level sub-chunk: the value and envelope 0.
inline std::string Level(const std::string &id, float value) {
  return SubChunk(id, BeFloat(value) + Vx(0));
}

// An enabled image layer of the colour channel with the sub-chunks after its header.
inline std::string ImageBlock(const std::string &sub_chunks) {
  const std::string header = Name("\x80") + SubChunk("CHAN", "COLR") + SubChunk("ENAB", Be16(1));
  return SubChunk("BLOK", SubChunk("IMAP", header) + sub_chunks);
}
