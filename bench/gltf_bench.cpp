// Cost of loading a glTF scene: a generated binary file of about 100,000 triangles (a grid of
// 224 x 224 squares, positions, normals, texture coordinates and 32-bit indices in one buffer),
// loaded into a scene from memory as the player loads it from its mounted archive (the parse,
// the checked accessors, the triangles, elements, normals and Prepare), beside the floor: reading
// the file's bytes and copying its four accessors into plain arrays, which any loader must do.
//
// The ratio of the two times is the figure to watch.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "loaders/open_item.h"
#include "render/headless_renderer.h"
#include "scene/scene.h"
#include "tests/support/memory_files.h"

namespace {

const int side = 224; // squares a side: 2 x 224 x 224 = 100,352 triangles

struct grid_c {
  std::vector<float> positions, normals, uvs;
  std::vector<uint32_t> indices;
  size_t offsets[4] = {};
  std::string glb;
};

void Append(std::string &bin, const void *data, size_t size) {
  bin.append(static_cast<const char *>(data), size);
}

grid_c MakeGrid() {
  grid_c grid;
  const int n = side + 1;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      grid.positions.insert(grid.positions.end(),
                            {float(x), float((x * 7 + y * 3) % 5) * 0.1f, float(y)});
      grid.normals.insert(grid.normals.end(), {0, 1, 0});
      grid.uvs.insert(grid.uvs.end(), {float(x) / side, float(y) / side});
    }
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      const uint32_t a = uint32_t(y * n + x), b = a + 1, c = a + uint32_t(n), d = c + 1;
      grid.indices.insert(grid.indices.end(), {a, c, b, b, c, d});
    }
  std::string bin;
  const std::pair<const void *, size_t> parts[4] = {
      {grid.positions.data(), grid.positions.size() * 4},
      {grid.normals.data(), grid.normals.size() * 4},
      {grid.uvs.data(), grid.uvs.size() * 4},
      {grid.indices.data(), grid.indices.size() * 4}};
  std::string views, accessors;
  const char *types[4] = {"VEC3", "VEC3", "VEC2", "SCALAR"};
  const size_t counts[4] = {grid.positions.size() / 3, grid.normals.size() / 3, grid.uvs.size() / 2,
                            grid.indices.size()};
  for (int k = 0; k < 4; k++) {
    grid.offsets[k] = bin.size();
    views += std::string(k ? "," : "") +
             "{\"buffer\":0,\"byteOffset\":" + std::to_string(bin.size()) +
             ",\"byteLength\":" + std::to_string(parts[k].second) + "}";
    accessors += std::string(k ? "," : "") + "{\"bufferView\":" + std::to_string(k) +
                 ",\"componentType\":" + (k == 3 ? "5125" : "5126") +
                 ",\"count\":" + std::to_string(counts[k]) + ",\"type\":\"" + types[k] + "\"}";
    Append(bin, parts[k].first, parts[k].second);
  }
  std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scenes\":[{\"nodes\":[0]}],"
                     "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":"
                     "{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2},\"indices\":3}]}],"
                     "\"bufferViews\":[" +
                     views + "],\"accessors\":[" + accessors +
                     "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
  while (json.size() % 4)
    json += ' ';
  auto u32 = [&](uint32_t v) { Append(grid.glb, &v, 4); };
  grid.glb = "glTF";
  u32(2);
  u32(uint32_t(12 + 8 + json.size() + 8 + bin.size()));
  u32(uint32_t(json.size()));
  u32(0x4E4F534A);
  grid.glb += json;
  u32(uint32_t(bin.size()));
  u32(0x004E4942);
  grid.glb += bin;
  return grid;
}

const grid_c &Grid() {
  static const grid_c grid = MakeGrid();
  return grid;
}

void BM_LoadGltf(benchmark::State &state) {
  memory_files_c files;
  files.files["grid.glb"] = Grid().glb;
  headless_renderer_c renderer;
  int32_t faces = 0;
  for (auto _ : state) {
    std::unique_ptr<object_c> scene(OpenItem("grid.glb", &renderer));
    faces = scene->CountFaces();
    benchmark::DoNotOptimize(scene.get());
  }
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_LoadGltf)->Unit(benchmark::kMillisecond);

// The floor: the file read through the file layer, and its accessors copied into plain arrays.
void BM_ReadAndCopyAccessors(benchmark::State &state) {
  memory_files_c files;
  files.files["grid.glb"] = Grid().glb;
  const grid_c &grid = Grid();
  for (auto _ : state) {
    ifsfile_c file("grid.glb");
    uint32_t json_length;
    std::memcpy(&json_length, file.GetData() + 12, 4);
    const uint8_t *bin = file.GetData() + 20 + json_length + 8;
    std::vector<float> positions(grid.positions.size()), normals(grid.normals.size()),
        uvs(grid.uvs.size());
    std::vector<uint32_t> indices(grid.indices.size());
    std::memcpy(positions.data(), bin + grid.offsets[0], positions.size() * 4);
    std::memcpy(normals.data(), bin + grid.offsets[1], normals.size() * 4);
    std::memcpy(uvs.data(), bin + grid.offsets[2], uvs.size() * 4);
    std::memcpy(indices.data(), bin + grid.offsets[3], indices.size() * 4);
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(indices.data());
  }
}
BENCHMARK(BM_ReadAndCopyAccessors)->Unit(benchmark::kMillisecond);

} // namespace
