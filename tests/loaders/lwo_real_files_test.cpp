// LightWave objects made by other programs (Debian's assimp-testmodels): the originals hold
// quads, which the engine refuses; triangulated copies load, directly and through the player's
// --dump, with the counts the files' own chunks give and the materials their surfaces describe.

#include <gtest/gtest.h>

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

namespace {

const std::string models = "/usr/share/assimp/models/";
const char *concave = "LWO/LWOB/ConcavePolygon.lwo";
const char *sphere = "LWO/LWOB/sphere_with_mat_gloss_10pc.lwo";
const char *textured = "LWO/LWOB/MappingModes/bluewithcylindrictexz.lwo";
const char *image = "3DS/IMAGE2.jpg"; // 800 x 608

// The polygons of a "POLS" chunk.
std::vector<lwo_polygon_c> ReadPolygons(const std::string &data) {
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

// The file with every quad split into two triangles along its first diagonal; every other chunk
// as it was, sizes made to agree.
std::string Triangulated(const std::string &file) {
  std::string chunks;
  for (const iff_chunk_c &chunk : ReadFormChunks(file)) {
    if (chunk.id != "POLS") {
      chunks += Chunk(chunk.id, chunk.data);
      continue;
    }
    std::vector<lwo_polygon_c> triangles;
    for (const lwo_polygon_c &polygon : ReadPolygons(chunk.data)) {
      const std::vector<uint16_t> &p = polygon.points;
      if (p.size() == 4) {
        triangles.push_back({{p[0], p[1], p[2]}, polygon.surface});
        triangles.push_back({{p[0], p[2], p[3]}, polygon.surface});
      } else {
        triangles.push_back(polygon);
      }
    }
    chunks += PolygonsChunk(triangles);
  }
  return Form(chunks);
}

std::string Fraction(const std::string &data) {
  std::ostringstream out;
  out << float(ReadBe16(data, 0) / 256.0);
  return out.str();
}

std::string Float(const std::string &data) {
  std::ostringstream out;
  out << ReadBeFloat(data, 0);
  return out.str();
}

// What the file says of an object, counted from its chunks: the "Points:" to "Materials:"
// lines of a mesh description, and the description of each surface's triangle element, for
// objects of triangles whose surfaces use only the sub-chunks these files use.
struct expected_object_c {
  std::string counts;
  std::vector<std::string> elements;
  std::string image_name; // of the colour texture; empty for none
};

expected_object_c Expect(const std::string &file) {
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
        faces[polygon.surface - 1]++;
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

bool Has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

class lwo_real_files_f : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(models + sphere))
      GTEST_SKIP() << "the package assimp-testmodels is not installed (" << models << ")";
    SetDirectory("");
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

TEST_F(lwo_real_files_f, QuadsAreRefused) {
  for (const char *model : {concave, textured}) {
    SCOPED_TRACE(model);
    const std::string bytes = ReadFileBytes(models + model);
    EXPECT_EQ(Describe("object.lwo", bytes), "K7R|object.lwo|Polygons not supported!");

    demo.Write("object.lwo", bytes);
    dump_result_c result = demo.Dump("object.lwo", true);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.errors, "\n*** K7R Error [object.lwo]: Polygons not supported!\n");
  }
}

TEST_F(lwo_real_files_f, TriangulatedCopiesLoadAsTheirChunksSay) {
  const std::string textured_copy = Triangulated(ReadFileBytes(models + textured));
  const expected_object_c textured_expected = Expect(textured_copy);
  // The image is named as it was on the machine that made the file.
  ASSERT_EQ(textured_expected.image_name.rfind("C:\\Users\\", 0), 0u);
  ASSERT_TRUE(Has(textured_expected.image_name, "\\3DS\\IMAGE2.jpg"));
  const std::string image_512 = PowerOfTwoImage();
  const std::string sphere_copy = Triangulated(ReadFileBytes(models + sphere));

  struct {
    const char *name;
    std::string bytes;
    expected_object_c expected;
    std::string image; // the bytes of the colour texture's image, if it has one
  } cases[] = {
      {"sphere.lwo", sphere_copy, Expect(sphere_copy), ""},
      {"textured.lwo", textured_copy, textured_expected, image_512},
  };
  // The counting itself: 3192 / 12 points, 48 triangles and 240 quads of one surface; 96 / 12
  // points and 6 quads.
  ASSERT_EQ(cases[0].expected.counts, "Points: 266\nFaces: 528\nMaterials: 1\n");
  ASSERT_EQ(textured_expected.counts, "Points: 8\nFaces: 12\nMaterials: 1\n");

  for (const auto &c : cases)
    demo.Write(c.name, c.bytes);
  demo.Write(textured_expected.image_name, image_512);
  demo.Pack();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.image.empty())
      files.files[c.expected.image_name] = c.image;
    const std::string description = Describe(c.name, c.bytes);
    EXPECT_EQ(description.rfind("MESH \"" + std::string(c.name) + "\"\n", 0), 0u) << description;
    EXPECT_TRUE(Has(description, c.expected.counts)) << description;
    for (const std::string &element : c.expected.elements)
      EXPECT_TRUE(Has(description, "\n\n" + element)) << element << "in\n" << description;

    // The player reads the same file from the archive and describes it the same way.
    dump_result_c result = demo.Dump(c.name);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, description);
  }
}

TEST_F(lwo_real_files_f, ATextureImageOfAnotherSizeIsRefused) {
  const std::string copy = Triangulated(ReadFileBytes(models + textured));
  const std::string name = Expect(copy).image_name;
  const std::string picture = ReadFileBytes(models + image);
  files.files[name] = picture;
  EXPECT_EQ(Describe("textured.lwo", copy), "K7R_GL|" + name + "|Incorrect texture size!");

  demo.Write("textured.lwo", copy);
  demo.Write(name, picture);
  demo.Pack();
  dump_result_c result = demo.Dump("textured.lwo");
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.errors, "\n*** K7R_GL Error [" + name + "]: Incorrect texture size!\n");
}

} // namespace
