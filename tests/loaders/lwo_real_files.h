#pragma once

// LightWave objects made by other programs (Debian's assimp-testmodels) and what the engine
// must make of them: the description a mesh of their triangles gets, counted from the files'
// own chunks, and a fixture that loads them directly and through the player's --dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "loaders/loadlwo.h"
#include "render/headless_renderer.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/demo_run.h"
#include "tests/support/fatal_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_files.h"
#include "tests/support/text_search.h"

namespace lwo_real_files {

inline const std::string models = "/usr/share/assimp/models/";
inline const char *concave = "LWO/LWOB/ConcavePolygon.lwo";
inline const char *sphere = "LWO/LWOB/sphere_with_mat_gloss_10pc.lwo";
inline const char *textured = "LWO/LWOB/MappingModes/bluewithcylindrictexz.lwo";
inline const char *image = "3DS/IMAGE2.jpg"; // 800 x 608

// The polygons of a "POLS" chunk.
inline std::vector<lwo_polygon_c> ReadPolygons(const std::string &data) {
  std::vector<lwo_polygon_c> polygons;
  for (size_t at = 0; at + 2 <= data.size();) {
    lwo_polygon_c polygon;
    const uint32_t n = ReadBe16(data, at);
    for (uint32_t i = 0; i < n; i++)
      polygon.points.push_back(uint16_t(ReadBe16(data, at + 2 + 2 * i)));
    polygon.surface = uint16_t(ReadBe16(data, at + 2 + 2 * n));
    polygons.push_back(polygon);
    at += 2 * (n + 2);
  }
  return polygons;
}

inline std::string Fraction(const std::string &data) {
  std::ostringstream out;
  out << float(ReadBe16(data, 0) / 256.0);
  return out.str();
}

inline std::string Float(const std::string &data) {
  std::ostringstream out;
  out << ReadBeFloat(data, 0);
  return out.str();
}

// What the file says of an object, counted from its chunks: the "Points:" to "Materials:"
// lines of a mesh description, and the description of each surface's triangle element, for
// objects of polygons whose surfaces use only the sub-chunks these files use. A polygon of n
// points counts as the n - 2 triangles it is or becomes.
struct expected_object_c {
  std::string counts;
  std::vector<std::string> elements;
  std::string image_name; // of the colour texture; empty for none
};

inline expected_object_c Expect(const std::string &file) {
  expected_object_c expected;
  std::vector<std::string> names;
  std::vector<std::set<uint16_t>> used; // points of each surface
  std::vector<int> faces;
  size_t point_count = 0;
  for (const iff_chunk_c &chunk : ReadFormChunks(file)) {
    if (chunk.id == "SRFS") {
      for (size_t at = 0; at < chunk.data.size(); at += (names.back().size() + 2) & ~size_t(1))
        names.push_back(chunk.data.c_str() + at);
      used.resize(names.size());
      faces.resize(names.size());
    } else if (chunk.id == "PNTS") {
      point_count = chunk.data.size() / 12;
    } else if (chunk.id == "POLS") {
      for (const lwo_polygon_c &polygon : ReadPolygons(chunk.data)) {
        faces[polygon.surface - 1] += int(polygon.points.size()) - 2;
        used[polygon.surface - 1].insert(polygon.points.begin(), polygon.points.end());
      }
    }
  }
  size_t points = 0, materials = 0, total_faces = 0;
  for (size_t k = 0; k < names.size(); k++) {
    points += used[k].size();
    materials += faces[k] > 0;
    total_faces += faces[k];
    for (uint16_t point : used[k])
      EXPECT_LT(point, point_count);
  }
  expected.counts = "Points: " + std::to_string(points) +
                    "\nFaces: " + std::to_string(total_faces) +
                    "\nMaterials: " + std::to_string(materials) + "\n";

  for (const iff_chunk_c &chunk : ReadFormChunks(file)) {
    if (chunk.id != "SURF")
      continue;
    std::string color, smoothing, diffusion = "0", specularity = "0", glossiness = "0";
    for (const iff_chunk_c &sub : ReadSurfaceSubChunks(chunk.data)) {
      if (sub.id == "COLR") {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", uint8_t(sub.data[0]), uint8_t(sub.data[1]),
                      uint8_t(sub.data[2]));
        color = hex;
      } else if (sub.id == "FLAG") {
        smoothing = ReadBe16(sub.data, 0) & 4 ? "Smoothing\n" : "";
      } else if (sub.id == "DIFF" || sub.id == "VDIF") {
        diffusion = sub.id == "DIFF" ? Fraction(sub.data) : Float(sub.data);
      } else if (sub.id == "SPEC" || sub.id == "VSPC") {
        specularity = sub.id == "SPEC" ? Fraction(sub.data) : Float(sub.data);
      } else if (sub.id == "GLOS") {
        std::ostringstream out;
        out << ReadBe16(sub.data, 0) * 0.125f;
        glossiness = out.str();
      } else if (sub.id == "TIMG") {
        expected.image_name = sub.data.c_str();
      }
    }
    const std::string name = SurfaceName(chunk.data);
    size_t k = 0;
    while (k < names.size() && names[k] != name)
      k++;
    if (k == names.size() || faces[k] == 0)
      continue;
    expected.elements.push_back(
        "TRI-MESH MATERIAL \"" + name + "\"\n" + smoothing +
        (expected.image_name.empty() ? "Color: 0x" + color + "\n" : "Color Map\n") +
        "Diffusion: " + diffusion + "\nSpecularity: " + specularity +
        (specularity != "0" ? "\nGlossiness: " + glossiness : "") + "\nPoints: " +
        std::to_string(used[k].size()) + "\nTriangles: " + std::to_string(faces[k]) + "\n");
  }
  return expected;
}

class lwo_real_files_f : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(models + sphere))
      GTEST_SKIP() << "the package assimp-testmodels is not installed (" << models << ")";
  }

  // The description of the file loaded directly, or the fatal error of the load.
  std::string Describe(const std::string &name, const std::string &bytes) {
    files.files[name] = bytes;
    std::string description;
    std::string error = FatalErrorOf([&] {
      ifsfile_c file(name.c_str());
      ASSERT_TRUE(loadlwo_c::check_header(file));
      std::unique_ptr<mesh_c> mesh(loadlwo_c::Load(file, &renderer));
      std::ostringstream out;
      mesh->Dump(out);
      description = out.str();
    });
    return error == "no error" ? description : error;
  }

  // A power-of-two copy of the image, made by ImageMagick in the scratch directory.
  std::string PowerOfTwoImage() {
    const std::string copy = demo.Path("image512.jpg");
    const std::string command =
        "convert '" + models + image + "' -resize '512x512!' '" + copy + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFileBytes(copy);
  }

  memory_files_c files;
  headless_renderer_c renderer;
  demo_run_c demo; // the player's scratch directory
};

} // namespace lwo_real_files
