// LightWave objects made by other programs (Debian's assimp-testmodels): the originals hold
// quads, which the engine refuses; triangulated copies load, directly and through the player's
// --dump, with the counts the files' own chunks give and the materials their surfaces describe.

#include "tests/loaders/lwo_real_files.h"

namespace {

using namespace lwo_real_files;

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
