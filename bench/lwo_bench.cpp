// Cost of loading a LightWave object of about 100,000 triangles in four surfaces (parse, normals,
// point split, elements and Finish), beside the floor for the same file: reading its bytes and
// byte-swapping its points and polygons into plain arrays, nothing else.
//
// Most of a load is first touches of the mesh's fresh memory (about 10 MB of triangles and their
// lists at this size), which the allocator hands back to the system after each iteration. To
// see the processor's share alone, keep the memory in the process:
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=1000000000:glibc.malloc.mmap_threshold=1000000000

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "files/fshell.h"
#include "loaders/loadlwo.h"
#include "render/headless_renderer.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/memory_files.h"

namespace {

// A wavy sheet of side x side points, two triangles per square, in four bands of rows, one per
// surface, so that the rows between bands are shared by two surfaces. Two surfaces are smoothed,
// two are flat (their triangles are oriented by Finish).
std::string SheetObject(int side) {
  std::vector<lwo_point_c> points;
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++)
      points.push_back({float(x), float((x * 7 + y * 3) % 5) * 0.1f, float(y)});
  std::string polygons;
  const int squares = side - 1;
  for (int y = 0; y < squares; y++) {
    const uint16_t surface = uint16_t(1 + y * 4 / squares);
    for (int x = 0; x < squares; x++) {
      const uint16_t a = uint16_t(y * side + x), b = uint16_t(a + 1), c = uint16_t(a + side),
                     d = uint16_t(c + 1);
      polygons += PolygonData({{{a, b, d}, surface}, {{a, d, c}, surface}});
    }
  }
  std::string surfaces;
  const char *names[] = {"Smooth1", "Flat1", "Smooth2", "Flat2"};
  for (int k = 0; k < 4; k++)
    surfaces += SurfaceChunk(names[k], SubChunk("COLR", std::string("\x80\x90\xa0\0", 4)) +
                                           SubChunk("FLAG", Be16(k % 2 ? 0 : 4)) +
                                           SubChunk("VDIF", BeFloat(0.8f)));
  return Form(SurfaceNamesChunk(std::vector<std::string>(names, names + 4)) + PointsChunk(points) +
              Chunk("POLS", polygons) + surfaces);
}

const int side = 225; // 50,625 points, 100,352 triangles

class object_file_c {
public:
  object_file_c() { files.files["sheet.lwo"] = SheetObject(side); }
  memory_files_c files;
};

void BM_LoadLwo(benchmark::State &state) {
  object_file_c object;
  headless_renderer_c renderer;
  for (auto _ : state) {
    ifsfile_c file("sheet.lwo");
    std::unique_ptr<mesh_c> mesh(loadlwo_c::Load(file, &renderer));
    benchmark::DoNotOptimize(mesh->points.get());
  }
  state.SetItemsProcessed(state.iterations() * 2 * (side - 1) * (side - 1));
}
BENCHMARK(BM_LoadLwo)->Unit(benchmark::kMillisecond);

uint32_t Swap32(const uint8_t *p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return __builtin_bswap32(value);
}

// The least any loader does: the bytes read, the chunks walked, points and polygons swapped.
void BM_LoadLwoFloor(benchmark::State &state) {
  object_file_c object;
  for (auto _ : state) {
    ifsfile_c file("sheet.lwo");
    std::vector<float> coordinates;
    std::vector<uint16_t> polygons;
    const uint8_t *data = file.GetData();
    for (size_t at = 12; at + 8 <= size_t(file.GetSize());) {
      const uint32_t size = Swap32(data + at + 4);
      const uint8_t *chunk = data + at + 8;
      if (std::memcmp(data + at, "PNTS", 4) == 0) {
        coordinates.resize(size / 4);
        for (size_t i = 0; i < coordinates.size(); i++) {
          const uint32_t bits = Swap32(chunk + 4 * i);
          std::memcpy(&coordinates[i], &bits, sizeof bits);
        }
      } else if (std::memcmp(data + at, "POLS", 4) == 0) {
        polygons.resize(size / 2);
        for (size_t i = 0; i < polygons.size(); i++)
          polygons[i] = uint16_t((chunk[2 * i] << 8) | chunk[2 * i + 1]);
      }
      at += 8 + size + (size & 1);
    }
    benchmark::DoNotOptimize(coordinates.data());
    benchmark::DoNotOptimize(polygons.data());
  }
  state.SetItemsProcessed(state.iterations() * 2 * (side - 1) * (side - 1));
}
BENCHMARK(BM_LoadLwoFloor)->Unit(benchmark::kMillisecond);

} // namespace
