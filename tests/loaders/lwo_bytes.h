#pragma once

// LightWave object files written and read back for tests: big-endian numbers, IFF chunks and
// sub-chunks with their sizes and pad bytes, and the chunks of a file as a list.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline std::string Be16(uint32_t value) { return {char(value >> 8), char(value)}; }

inline std::string Be32(uint32_t value) {
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

inline std::string BeFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Be32(bits);
}

inline uint32_t ReadBe16(const std::string &bytes, size_t at) {
  return (uint32_t(uint8_t(bytes[at])) << 8) | uint8_t(bytes[at + 1]);
}

inline uint32_t ReadBe32(const std::string &bytes, size_t at) {
  return (ReadBe16(bytes, at) << 16) | ReadBe16(bytes, at + 2);
}

inline float ReadBeFloat(const std::string &bytes, size_t at) {
  const uint32_t bits = ReadBe32(bytes, at);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A chunk: identifier, 32-bit size, data and a pad byte after odd data.
inline std::string Chunk(const std::string &id, const std::string &data) {
  return id + Be32(uint32_t(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

// A sub-chunk of "SURF": identifier, 16-bit size, data and a pad byte after odd data.
inline std::string SubChunk(const std::string &id, const std::string &data) {
  return id + Be16(uint32_t(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

// The whole file: "FORM", the size of what follows, the form type and the chunks.
inline std::string Form(const std::string &chunks, const std::string &type = "LWOB") {
  return "FORM" + Be32(uint32_t(4 + chunks.size())) + type + chunks;
}

// One cut of a file for the every-cut tests: the bytes, what they are, and the whole file of the
// chunks before the cut when the cut must read as that file (empty when it must end with
// "Unexpected end of file!").
struct form_cut_c {
  std::string what;
  std::string bytes;
  std::string reads_as;
};

// Every cut of the form of the chunks. A cut as it falls is shorter than its form says. With the
// form size made to agree, a cut inside a chunk leaves that chunk larger than what is left and
// an odd form size wants a pad byte the file lacks; a cut at the end of a chunk, or fewer than 8
// bytes into the next, reads as the chunks before it.
inline std::vector<form_cut_c> FormCuts(const std::vector<std::string> &chunks,
                                        const std::string &type) {
  std::string whole;
  std::vector<size_t> boundaries = {12}; // where each chunk ends, from the form type on
  for (const std::string &chunk : chunks) {
    whole += chunk;
    boundaries.push_back(12 + whole.size());
  }
  const std::string file = Form(whole, type);
  std::vector<form_cut_c> cuts;
  for (size_t length = 0; length < file.size(); length++)
    cuts.push_back({"cut at " + std::to_string(length), file.substr(0, length), ""});
  for (size_t length = 12; length <= file.size(); length++) {
    form_cut_c cut = {"form of " + std::to_string(length), file.substr(0, length), ""};
    cut.bytes.replace(4, 4, Be32(uint32_t(length - 8)));
    if (length % 2 == 0) {
      size_t complete = 0;
      while (complete + 1 < boundaries.size() && boundaries[complete + 1] <= length)
        complete++;
      if (length - boundaries[complete] < 8) {
        std::string before;
        for (size_t k = 0; k < complete; k++)
          before += chunks[k];
        cut.reads_as = Form(before, type);
      }
    }
    cuts.push_back(cut);
  }
  return cuts;
}

// A zero-terminated text, padded to an even length as names are.
inline std::string Name(const std::string &text) {
  std::string name = text + '\0';
  if (name.size() % 2)
    name += '\0';
  return name;
}

// A zero-terminated text as a string sub-chunk holds it.
inline std::string Text(const std::string &text) { return text + '\0'; }

struct lwo_point_c {
  float x, y, z;
};

inline std::string PointsChunk(const std::vector<lwo_point_c> &points) {
  std::string data;
  for (const lwo_point_c &p : points)
    data += BeFloat(p.x) + BeFloat(p.y) + BeFloat(p.z);
  return Chunk("PNTS", data);
}

inline std::string SurfaceNamesChunk(const std::vector<std::string> &names) {
  std::string data;
  for (const std::string &name : names)
    data += Name(name);
  return Chunk("SRFS", data);
}

// A polygon: its point indices and its surface number (counted from 1).
struct lwo_polygon_c {
  std::vector<uint16_t> points;
  uint16_t surface;
};

inline std::string PolygonData(const std::vector<lwo_polygon_c> &polygons) {
  std::string data;
  for (const lwo_polygon_c &polygon : polygons) {
    data += Be16(uint32_t(polygon.points.size()));
    for (uint16_t point : polygon.points)
      data += Be16(point);
    data += Be16(polygon.surface);
  }
  return data;
}

inline std::string PolygonsChunk(const std::vector<lwo_polygon_c> &polygons) {
  return Chunk("POLS", PolygonData(polygons));
}

inline std::string SurfaceChunk(const std::string &name, const std::string &sub_chunks) {
  return Chunk("SURF", Name(name) + sub_chunks);
}

// One chunk or sub-chunk as read back: its identifier and its data without the pad byte.
struct iff_chunk_c {
  std::string id;
  std::string data;
};

// The chunks of a form, or of the sub-chunks of a "SURF" after its name (header_size 6); a
// list that runs past its bytes ends where the bytes do.
inline std::vector<iff_chunk_c> ReadChunks(const std::string &bytes, size_t at, size_t end,
                                           size_t header_size = 8) {
  std::vector<iff_chunk_c> chunks;
  while (at + header_size <= end) {
    const uint32_t size = header_size == 8 ? ReadBe32(bytes, at + 4) : ReadBe16(bytes, at + 4);
    if (at + header_size + size > end)
      break;
    chunks.push_back({bytes.substr(at, 4), bytes.substr(at + header_size, size)});
    at += header_size + size + size % 2;
  }
  return chunks;
}

inline std::vector<iff_chunk_c> ReadFormChunks(const std::string &file) {
  return ReadChunks(file, 12, file.size());
}

// The sub-chunks of a "SURF" chunk's data, after its padded name.
inline std::vector<iff_chunk_c> ReadSurfaceSubChunks(const std::string &data) {
  size_t name_end = data.find('\0') + 1;
  return ReadChunks(data, name_end + name_end % 2, data.size(), 6);
}

// The surface name a "SURF" chunk's data begins with.
inline std::string SurfaceName(const std::string &data) { return data.substr(0, data.find('\0')); }

// A square of two triangles in the plane z = 0, half_side from its centre to each side, with one
// surface "Glow" of the colour (red, green, blue), double-sided and fully luminous: it shows in
// its own colour from either side, lit or not.
inline std::string GlowingSquare(float half_side, uint8_t red, uint8_t green, uint8_t blue) {
  const float h = half_side;
  return Form(
      SurfaceNamesChunk({"Glow"}) + PointsChunk({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}) +
      PolygonsChunk({{{0, 1, 2}, 1}, {{0, 2, 3}, 1}}) +
      SurfaceChunk("Glow", SubChunk("COLR", std::string{char(red), char(green), char(blue), '\0'}) +
                               SubChunk("FLAG", Be16(0x100)) + SubChunk("LUMI", Be16(256))));
}
