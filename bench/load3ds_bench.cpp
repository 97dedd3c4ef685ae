// Cost of loading 3D Studio files into a scene (the file read, chunk walk, materials, normals,
// point split, elements, Finish and Prepare), beside the assimp library's ReadFile of the same
// files without post-processing: a generated scene of about 60,000 faces in six objects and
// four materials, and the real files of Debian's assimp-testmodels when they are installed.
// The engine's loads read the files from disk as ReadFile does, and from memory as the player
// reads them from its mounted archive.
//
// The ratio of the times is the figure to watch. The small files cost mostly the opening of the
// file; the large one mostly first touches of the scene's fresh memory (about 8 MB of points and
// triangles), which the allocator hands back to the system after each iteration, so that every
// iteration pays for them again where the player pays once. To see the loaders' own share, keep
// the memory in the process:
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=1000000000:glibc.malloc.mmap_threshold=1000000000

#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/fshell.h"
#include "loaders/open_item.h"
#include "render/headless_renderer.h"
#include "scene/scene.h"
#include "tests/loaders/studio_bytes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_files.h"

namespace {

const char *materials[] = {"Stone", "Moss", "Metal", "Glass"};

// A wavy sheet of side x side points, two faces per square, its rows in four bands of the four
// materials, with texture coordinates; placed at the given height.
chunk3ds_c Sheet(const std::string &name, int side, float height) {
  std::vector<point3ds_c> points;
  std::vector<uv3ds_c> coordinates;
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      points.push_back({float(x), float(y), height + float((x * 7 + y * 3) % 5) * 0.1f});
      coordinates.push_back({float(x) / float(side - 1), float(y) / float(side - 1)});
    }
  std::vector<face3ds_c> faces;
  std::vector<uint16_t> bands[4];
  const int squares = side - 1;
  for (int y = 0; y < squares; y++)
    for (int x = 0; x < squares; x++) {
      const uint16_t a = uint16_t(y * side + x), b = uint16_t(a + 1), c = uint16_t(a + side),
                     d = uint16_t(c + 1);
      bands[y * 4 / squares].push_back(uint16_t(faces.size()));
      faces.push_back({a, b, d, 0});
      bands[y * 4 / squares].push_back(uint16_t(faces.size()));
      faces.push_back({a, d, c, 0});
    }
  std::vector<chunk3ds_c> groups;
  for (int k = 0; k < 4; k++)
    groups.push_back(MaterialGroup(materials[k], bands[k]));
  return NamedObject(name, {TriangleMesh({Points(points), TextureCoordinates(coordinates),
                                          Faces(faces, groups)})});
}

const int sheets = 6, side = 71; // 6 x 9,800 = 58,800 faces, 30,246 points

std::string GeneratedScene() {
  std::vector<chunk3ds_c> editor;
  for (int k = 0; k < 4; k++)
    editor.push_back(Material(materials[k], {Rgb(0xA020, uint8_t(60 * k), 128, 200),
                                             Rgb(0xA030, 255, 255, 255),
                                             Percentage(0xA041, 40),
                                             Percentage(0xA040, 30),
                                             {0xA100, Le16(k % 2 ? 1 : 3), {}}}));
  for (int k = 0; k < sheets; k++)
    editor.push_back(Sheet("Sheet" + std::to_string(k), side, float(k) * 3.0f));
  return StudioFile(editor).Bytes();
}

// The files, written once into a scratch directory that becomes the working directory.
class files_c {
public:
  files_c() {
    char pattern[] = "/tmp/kvale-bench-XXXXXX";
    directory = mkdtemp(pattern);
    WriteFileBytes((directory / "generated.3ds").string(), GeneratedScene());
    const std::filesystem::path models = "/usr/share/assimp/models/3DS";
    if (std::filesystem::exists(models)) {
      for (const char *name :
           {"RotatingCube.3DS", "cube_with_diffuse_texture.3DS", "CameraRollAnim.3ds"})
        std::filesystem::copy_file(models / name, directory / name);
      // The textured cube names its picture in capitals.
      std::filesystem::copy_file(models / "test.png", directory / "TEST.PNG");
    }
    if (chdir(directory.c_str()) != 0)
      std::abort();
  }
  ~files_c() { std::filesystem::remove_all(directory); }
  std::filesystem::path directory;
};

files_c &Files() {
  static files_c files;
  return files;
}

void BM_Load3ds(benchmark::State &state, const char *name, bool from_memory) {
  Files();
  if (!std::filesystem::exists(name)) {
    state.SkipWithError("the file is not there (assimp-testmodels not installed?)");
    return;
  }
  std::unique_ptr<memory_files_c> memory;
  if (from_memory) {
    memory.reset(new memory_files_c);
    memory->files[name] = ReadFileBytes(name);
    memory->files["TEST.PNG"] = ReadFileBytes("TEST.PNG");
  }
  headless_renderer_c renderer; // its caches keep the textured cube's picture after the first
  int32_t faces = 0;
  for (auto _ : state) {
    scene_c scene(name);
    LoadInto(&scene, name, &renderer);
    faces = scene.CountFaces();
    benchmark::DoNotOptimize(faces);
  }
  state.SetItemsProcessed(state.iterations() * faces);
}

void BM_AssimpReadFile(benchmark::State &state, const char *name) {
  const std::string path = (Files().directory / name).string();
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("the file is not there (assimp-testmodels not installed?)");
    return;
  }
  int64_t faces = 0;
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path, 0);
    if (!scene) {
      state.SkipWithError(importer.GetErrorString());
      return;
    }
    faces = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; i++)
      faces += scene->mMeshes[i]->mNumFaces;
    benchmark::DoNotOptimize(faces);
  }
  state.SetItemsProcessed(state.iterations() * faces);
}

#define FILE_BENCHMARKS(label, name)                                                               \
  BENCHMARK_CAPTURE(BM_Load3ds, label, name, false)->Unit(benchmark::kMicrosecond);                \
  BENCHMARK_CAPTURE(BM_Load3ds, label##_from_memory, name, true)->Unit(benchmark::kMicrosecond);   \
  BENCHMARK_CAPTURE(BM_AssimpReadFile, label, name)->Unit(benchmark::kMicrosecond)

FILE_BENCHMARKS(generated, "generated.3ds");
FILE_BENCHMARKS(rotating_cube, "RotatingCube.3DS");
FILE_BENCHMARKS(textured_cube, "cube_with_diffuse_texture.3DS");
FILE_BENCHMARKS(camera_roll, "CameraRollAnim.3ds");

} // namespace
