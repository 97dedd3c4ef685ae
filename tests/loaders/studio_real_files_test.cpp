// 3D Studio files made by other programs (Debian's assimp-testmodels): the player's --dump gives
// the counts that the files' own chunks give (and the assimp tool agrees on faces and
// materials), the textured cube needs its picture in a power-of-two size, and a captured frame
// of it shows the picture on its faces.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/loaders/studio_bytes.h"
#include "tests/support/captured_frames.h"
#include "tests/support/demo_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/text_search.h"

namespace {

const std::string models = "/usr/share/assimp/models/3DS/";
const char *textured = "cube_with_diffuse_texture.3DS"; // its map is TEST.PNG
const char *picture = "test.png";                       // 512 x 512

// The children of a chunk whose body starts after skip bytes of fixed data.
std::vector<read_chunk3ds_c> Children(const std::string &file, const read_chunk3ds_c &chunk,
                                      size_t skip = 0) {
  return ReadChunks3ds(file, chunk.body + skip, chunk.end);
}

// "Points: p\nFaces: f\nMaterials: m\n" as the file's chunks give them: every mesh with points
// and faces, its faces by material (those in no group are "Default"), and the points each
// material's faces use; with smoothing groups, once for each group at the point. (The files'
// masks are single bits, so the faces at a point with one mask share its normal; a face of mask 0
// is counted on its own.)
std::string CountsOf(const std::string &file) {
  size_t points = 0, faces = 0, materials = 0;
  for (const read_chunk3ds_c &main : ReadChunks3ds(file, 0, file.size())) {
    for (const read_chunk3ds_c &editor : Children(file, main)) {
      if (main.id != 0x4D4D || editor.id != 0x3D3D)
        continue;
      for (const read_chunk3ds_c &object : Children(file, editor)) {
        if (object.id != 0x4000)
          continue;
        const size_t name_size = std::strlen(file.c_str() + object.body) + 1;
        for (const read_chunk3ds_c &mesh : Children(file, object, name_size)) {
          if (mesh.id != 0x4100)
            continue;
          size_t point_count = 0;
          std::vector<std::vector<uint16_t>> corners;
          std::vector<std::string> material_of;
          std::vector<uint32_t> masks;
          bool smoothed = false;
          for (const read_chunk3ds_c &part : Children(file, mesh)) {
            if (part.id == 0x4110)
              point_count = ReadLe16(file, part.body);
            if (part.id != 0x4120)
              continue;
            const size_t n = ReadLe16(file, part.body);
            corners.assign(n, {});
            material_of.assign(n, "Default");
            for (size_t i = 0; i < n; i++)
              for (size_t c = 0; c < 3; c++)
                corners[i].push_back(uint16_t(ReadLe16(file, part.body + 2 + 8 * i + 2 * c)));
            masks.assign(n, 0);
            for (const read_chunk3ds_c &group : Children(file, part, 2 + 8 * n)) {
              if (group.id == 0x4150) {
                smoothed = true;
                for (size_t i = 0; i < n; i++)
                  masks[i] = ReadLe32(file, group.body + 4 * i);
                continue;
              }
              const std::string name = file.c_str() + group.body;
              const size_t at = group.body + name.size() + 1;
              for (size_t k = 0; k < ReadLe16(file, at); k++)
                material_of[ReadLe16(file, at + 2 + 2 * k)] = name;
            }
          }
          if (point_count == 0 || corners.empty())
            continue;
          // Per material: the points used, each with its smoothing group (or its face).
          std::map<std::string, std::set<std::pair<uint16_t, uint64_t>>> used;
          for (size_t i = 0; i < corners.size(); i++)
            for (uint16_t point : corners[i])
              used[material_of[i]].insert({point, !smoothed  ? 0
                                                  : masks[i] ? masks[i]
                                                             : (uint64_t(1) << 32) + i});
          for (const auto &material : used)
            points += material.second.size();
          faces += corners.size();
          materials += used.size();
          break; // the mesh ends its object
        }
      }
    }
  }
  return "Points: " + std::to_string(points) + "\nFaces: " + std::to_string(faces) +
         "\nMaterials: " + std::to_string(materials) + "\n";
}

// The number after "label: " in the assimp tool's description of the file.
int AssimpCount(const std::string &path, const std::string &label) {
  const std::string command = "assimp info '" + path + "' 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return -1;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, n);
  pclose(pipe);
  const size_t at = text.find("\n" + label + ":");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size() + 2);
}

class studio_real_files_f : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(models + textured))
      GTEST_SKIP() << "the package assimp-testmodels is not installed (" << models << ")";
  }

  demo_run_c demo; // the player's scratch directory
};

TEST_F(studio_real_files_f, FilesLoadWithTheCountsOfTheirChunks) {
  struct {
    const char *name;
    std::string counts;  // as the chunks give them
    const char *objects; // the meshes, and a null object for each camera target node
  } cases[] = {
      // The cubes' sides are smoothing groups of their own: their corners are split.
      {"RotatingCube.3DS", "Points: 30\nFaces: 12\nMaterials: 1\n", "Objects: 1\n"},
      {textured, "Points: 32\nFaces: 12\nMaterials: 1\n", "Objects: 1\n"},
      {"CameraRollAnim.3ds", "Points: 30\nFaces: 12\nMaterials: 1\n", "Objects: 2\n"},
      // No smoothing groups: every face at a point shares its normal.
      {"fels.3ds", "Points: 386\nFaces: 768\nMaterials: 1\n", "Objects: 1\n"},
  };
  demo.Write(picture, ReadFileBytes(models + picture));
  for (const auto &c : cases)
    demo.Write(c.name, ReadFileBytes(models + c.name));
  demo.Pack();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = models + c.name;
    ASSERT_EQ(CountsOf(ReadFileBytes(path)), c.counts);
    if (std::system("command -v assimp >/dev/null") == 0) {
      EXPECT_TRUE(Has(c.counts, "Faces: " + std::to_string(AssimpCount(path, "Faces")) + "\n"));
      EXPECT_TRUE(
          Has(c.counts, "Materials: " + std::to_string(AssimpCount(path, "Materials")) + "\n"));
    }

    dump_result_c result = demo.Dump(c.name);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output.rfind("SCENE \"" + std::string(c.name) + "\"\n", 0), 0u);
    EXPECT_TRUE(Has(result.output, c.objects + c.counts + "Lights: 0\n")) << result.output;
  }
  // The map, named TEST.PNG, is found in the archive as test.png.
  EXPECT_TRUE(Has(demo.Dump(textured).output, "Smoothing\nColor Map\nDiffusion: 1\n"));
}

TEST_F(studio_real_files_f, AMapOfAnotherSizeIsRefusedUntilAPowerOfTwoCopyTakesItsPlace) {
  const std::string odd = demo.Path("odd.png");
  const std::string command =
      "convert '" + models + picture + "' -resize '500x500!' '" + odd + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  demo.Write(textured, ReadFileBytes(models + textured));
  demo.Write(picture, ReadFileBytes(odd));
  demo.Pack();
  dump_result_c result = demo.Dump(textured);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.errors, "\n*** K7R_GL Error [TEST.PNG]: Incorrect texture size!\n");

  demo.Write(picture, ReadFileBytes(models + picture));
  demo.Pack();
  result = demo.Dump(textured);
  EXPECT_EQ(result.exit_code, 0) << result.errors;
}

TEST_F(studio_real_files_f, ACapturedFrameShowsTheCubesPicture) {
  demo.Write("cube.3ds", ReadFileBytes(models + textured));
  demo.Write(picture, ReadFileBytes(models + picture));
  // The cube spans (-50, -30.5, 32.6) to (0, 19.5, 82.6); the camera looks at its centre from
  // above one corner, and the light shines from the camera.
  demo.Write("cube.scn", "SCENE\n"
                         "AddCamera eye\n"
                         "CameraPosition eye \"-125 54.5 -42.4\"\n"
                         "CameraRotation eye \"45 23 0\"\n"
                         "AddLight front DISTANT\n"
                         "LightRotation front \"45 23 0\"\n"
                         "LightColor front \"1 1 1\"\n"
                         "LightIntensity front 1\n"
                         "IncludeScene cube.3ds\n");
  player_result_c result = demo.CaptureScene("cube.scn", "0.2");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  const std::string frame = ReadFileBytes(demo.Path("out/000001.png"));
  ASSERT_FALSE(frame.empty());

  // Three faces in three of the picture's colours (the material itself is grey): the orange
  // of "x+" on the left, the cyan of "y-" on the right, the magenta of "y+" on top; the
  // background is black.
  struct {
    const char *name;
    int x, y;
    bool (*expected)(uint8_t r, uint8_t g, uint8_t b);
  } cases[] = {
      {"orange", 230, 200,
       [](uint8_t r, uint8_t g, uint8_t b) { return r > 120 && g > 80 && b < 60; }},
      {"cyan", 470, 250,
       [](uint8_t r, uint8_t g, uint8_t b) { return r < 60 && g > 120 && b > 120; }},
      {"magenta", 260, 130,
       [](uint8_t r, uint8_t g, uint8_t b) { return r > 70 && g < 40 && b > 70; }},
      {"background", 5, 5, [](uint8_t r, uint8_t g, uint8_t b) { return r + g + b == 0; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t color = FramePixel(frame, c.x, c.y);
    EXPECT_TRUE(c.expected(uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)))
        << std::hex << color;
  }
}

} // namespace
