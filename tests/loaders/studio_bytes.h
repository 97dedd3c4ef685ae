#pragma once

// 3D Studio files written and read back for tests: little-endian numbers, chunk trees with their
// lengths, the chunks a file is made of, and the same trees cut short anywhere.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline std::string Le16(uint32_t value) { return {char(value), char(value >> 8)}; }

inline std::string Le32(uint32_t value) {
  return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

inline std::string LeFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Le32(bits);
}

inline uint32_t ReadLe16(const std::string &bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | (uint32_t(uint8_t(bytes[at + 1])) << 8);
}

inline uint32_t ReadLe32(const std::string &bytes, size_t at) {
  return ReadLe16(bytes, at) | (ReadLe16(bytes, at + 2) << 16);
}

inline float ReadLeFloat(const std::string &bytes, size_t at) {
  const uint32_t bits = ReadLe32(bytes, at);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A chunk: its identifier, its fixed data, then its children.
struct chunk3ds_c {
  uint16_t id;
  std::string data;
  std::vector<chunk3ds_c> children;

  // The body (fixed data and children) after the header.
  std::string Body() const {
    std::string body = data;
    for (const chunk3ds_c &child : children)
      body += child.Bytes();
    return body;
  }
  std::string Bytes() const { return Wrap(Body()); }
  // A header whose length covers the body.
  std::string Wrap(const std::string &body) const {
    return Le16(id) + Le32(uint32_t(6 + body.size())) + body;
  }
};

inline std::string ZeroEnded(const std::string &text) { return text + '\0'; }

inline std::string LeFloat3(float x, float y, float z) {
  return LeFloat(x) + LeFloat(y) + LeFloat(z);
}

// The main chunk with its version and an editor chunk of the given children.
inline chunk3ds_c StudioFile(std::vector<chunk3ds_c> editor, uint32_t version = 3,
                             uint32_t mesh_version = 3) {
  editor.insert(editor.begin(), {0x3D3E, Le32(mesh_version), {}});
  return {0x4D4D, "", {{0x0002, Le32(version), {}}, {0x3D3D, "", editor}}};
}

inline chunk3ds_c NamedObject(const std::string &name, std::vector<chunk3ds_c> children) {
  return {0x4000, ZeroEnded(name), children};
}

inline chunk3ds_c TriangleMesh(std::vector<chunk3ds_c> children) { return {0x4100, "", children}; }

struct point3ds_c {
  float x, y, z;
};

inline chunk3ds_c Points(const std::vector<point3ds_c> &points) {
  std::string data = Le16(uint32_t(points.size()));
  for (const point3ds_c &p : points)
    data += LeFloat3(p.x, p.y, p.z);
  return {0x4110, data, {}};
}

struct face3ds_c {
  uint16_t a, b, c, flags;
};

// The faces, then their material groups.
inline chunk3ds_c Faces(const std::vector<face3ds_c> &faces, std::vector<chunk3ds_c> groups = {}) {
  std::string data = Le16(uint32_t(faces.size()));
  for (const face3ds_c &f : faces)
    data += Le16(f.a) + Le16(f.b) + Le16(f.c) + Le16(f.flags);
  return {0x4120, data, groups};
}

inline chunk3ds_c MaterialGroup(const std::string &material, const std::vector<uint16_t> &faces) {
  std::string data = ZeroEnded(material) + Le16(uint32_t(faces.size()));
  for (uint16_t face : faces)
    data += Le16(face);
  return {0x4130, data, {}};
}

struct uv3ds_c {
  float u, v;
};

inline chunk3ds_c TextureCoordinates(const std::vector<uv3ds_c> &coordinates) {
  std::string data = Le16(uint32_t(coordinates.size()));
  for (const uv3ds_c &uv : coordinates)
    data += LeFloat(uv.u) + LeFloat(uv.v);
  return {0x4140, data, {}};
}

// A material chunk: its name first, then the children.
inline chunk3ds_c Material(const std::string &name, std::vector<chunk3ds_c> children) {
  children.insert(children.begin(), {0xA000, ZeroEnded(name), {}});
  return {0xAFFF, "", children};
}

// A colour as three bytes: a light's colour, or a child of a material's colour chunk.
inline chunk3ds_c ColorBytes(uint8_t r, uint8_t g, uint8_t b, uint16_t id = 0x0011) {
  return {id, std::string{char(r), char(g), char(b)}, {}};
}

// A material's colour chunk of one 0x0011 child.
inline chunk3ds_c Rgb(uint16_t id, uint8_t r, uint8_t g, uint8_t b) {
  return {id, "", {ColorBytes(r, g, b)}};
}

inline chunk3ds_c Percentage(uint16_t id, int16_t value) {
  return {id, "", {{0x0030, Le16(uint16_t(value)), {}}}};
}

// A map chunk of a file name and a percentage, and any further children.
inline chunk3ds_c Map(uint16_t id, const std::string &name, int16_t percentage,
                      std::vector<chunk3ds_c> more = {}) {
  more.insert(more.begin(), {0xA300, ZeroEnded(name), {}});
  more.insert(more.begin(), {0x0030, Le16(uint16_t(percentage)), {}});
  return {id, "", more};
}

inline chunk3ds_c Light(float x, float y, float z, std::vector<chunk3ds_c> children) {
  return {0x4600, LeFloat3(x, y, z), children};
}

// A camera at the position, aimed at the target, with its roll (degrees) and lens (millimetres).
inline chunk3ds_c Camera(point3ds_c position, point3ds_c target, float roll, float lens,
                         std::vector<chunk3ds_c> children = {}) {
  return {0x4700,
          LeFloat3(position.x, position.y, position.z) + LeFloat3(target.x, target.y, target.z) +
              LeFloat(roll) + LeFloat(lens),
          children};
}

// The keyframer part: its segment and nodes.
inline chunk3ds_c Keyframer(uint32_t first, uint32_t last, std::vector<chunk3ds_c> nodes) {
  nodes.insert(nodes.begin(), {0xB008, Le32(first) + Le32(last), {}});
  return {0xB000, "", nodes};
}

// A file of the editor chunks and a keyframer part.
inline chunk3ds_c AnimatedFile(std::vector<chunk3ds_c> editor, chunk3ds_c keyframer) {
  chunk3ds_c file = StudioFile(editor);
  file.children.push_back(keyframer);
  return file;
}

// A keyframer node of the kind (0xB002 object ... 0xB007 spot): its number, its header (name,
// flags, parent number, 0xFFFF for none), then the further children (instance, pivot, tracks).
inline chunk3ds_c Node(uint16_t kind, uint16_t number, const std::string &name, uint16_t parent,
                       std::vector<chunk3ds_c> children) {
  children.insert(children.begin(),
                  {0xB010, ZeroEnded(name) + Le16(0x4000) + Le16(0) + Le16(parent), {}});
  children.insert(children.begin(), {0xB030, Le16(number), {}});
  return {kind, "", children};
}

// A key of a track: its frame, its spline flags (bits 0-4: tension, continuity, bias, ease to,
// ease from) with the parameters they announce in that order, and its values.
struct key3ds_c {
  uint32_t frame;
  uint16_t spline;
  std::vector<float> parameters;
  std::vector<float> values;
};

inline chunk3ds_c Track(uint16_t id, const std::vector<key3ds_c> &keys, uint16_t flags = 0) {
  std::string data = Le16(flags) + Le32(0) + Le32(0) + Le32(uint32_t(keys.size()));
  for (const key3ds_c &key : keys) {
    data += Le32(key.frame) + Le16(key.spline);
    for (float parameter : key.parameters)
      data += LeFloat(parameter);
    for (float value : key.values)
      data += LeFloat(value);
  }
  return {id, data, {}};
}

// One chunk as read back from a file: its identifier and where its body lies.
struct read_chunk3ds_c {
  uint16_t id;
  size_t body, end;
};

// The chunks between at and end; a chunk that runs past end ends the list.
inline std::vector<read_chunk3ds_c> ReadChunks3ds(const std::string &bytes, size_t at, size_t end) {
  std::vector<read_chunk3ds_c> chunks;
  while (at + 6 <= end) {
    const uint32_t length = ReadLe32(bytes, at + 2);
    if (length < 6 || at + length > end)
      break;
    chunks.push_back({uint16_t(ReadLe16(bytes, at)), at + 6, at + length});
    at += length;
  }
  return chunks;
}

// The file made of the tree with one chunk's body (fixed data and children) cut to n bytes, and
// the lengths of the chunks that hold it made to agree.
inline std::string CutChunk(const chunk3ds_c &chunk, const chunk3ds_c *cut, size_t n) {
  if (&chunk == cut)
    return chunk.Wrap(chunk.Body().substr(0, n));
  std::string body = chunk.data;
  for (const chunk3ds_c &child : chunk.children)
    body += CutChunk(child, cut, n);
  return chunk.Wrap(body);
}

// Every cut of every chunk of the tree, each as a whole file.
inline void AllCuts(const chunk3ds_c &root, const chunk3ds_c &chunk,
                    std::vector<std::string> &files) {
  const size_t size = chunk.Body().size();
  for (size_t n = 0; n < size; n++)
    files.push_back(CutChunk(root, &chunk, n));
  for (const chunk3ds_c &child : chunk.children)
    AllCuts(root, child, files);
}
