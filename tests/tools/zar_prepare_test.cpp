// zar c --prepare end to end: real LightWave and 3D Studio files (Debian's assimp-testmodels)
// and the sample demo's own objects play after preparation, and not before; missing files stop
// the packing; what needs nothing is stored as it was.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/loaders/lwo_bytes.h"
#include "tests/loaders/lwo_real_files.h"
#include "tests/support/demo_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/text_search.h"

namespace {

using lwo_real_files::models;
const char *cube = "3DS/cube_with_diffuse_texture.3DS"; // its map is TEST.PNG
const char *odd_picture = lwo_real_files::image;        // 800 x 608

struct zar_result_c {
  int status;
  std::string output; // standard output
  std::string errors; // standard error
};

class zar_prepare_f : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(models + cube))
      GTEST_SKIP() << "the package assimp-testmodels is not installed (" << models << ")";
  }

  // Runs zar in the scratch directory on data/, into the given archive.
  zar_result_c Zar(const std::string &options, const std::string &archive = "k-vale.zar") {
    const std::string command = "cd '" + demo.Path(".") + "' && '" + BinDir() + "/zar' c " +
                                options + " '" + archive + "' data >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(demo.Path("out.txt")),
            ReadFileBytes(demo.Path("err.txt"))};
  }

  demo_run_c demo;
};

TEST_F(zar_prepare_f, RealLightWaveObjectsLoadAsTriangles) {
  namespace real = lwo_real_files;
  const struct {
    const char *model;
    const char *name;
    int faces; // the triangles of its polygons, n - 2 for a polygon of n points
  } cases[] = {
      {real::sphere, "sphere.lwo", 48 + 240 * 2}, // 48 triangles and 240 quads
      {real::textured, "textured.lwo", 6 * 2},    // 6 quads
      {real::concave, "concave.lwo", 64},         // one polygon of 66 points
  };
  for (const auto &c : cases)
    demo.Write(c.name, ReadFileBytes(real::models + c.model));
  // The textured object names its picture where it was on the machine that made it; the tree
  // holds the picture under that name, at a size that is no power of two.
  const real::expected_object_c textured =
      real::Expect(ReadFileBytes(real::models + real::textured));
  ASSERT_EQ(textured.image_name,
            "C:\\Users\\ACG\\Desktop\\ASSIMP\\r35\\test\\models\\3DS\\IMAGE2.jpg");
  demo.Write(textured.image_name, ReadFileBytes(real::models + real::image));

  const zar_result_c packed = Zar("--prepare");
  ASSERT_EQ(packed.status, 0) << packed.errors;
  EXPECT_EQ(packed.errors, "");
  EXPECT_TRUE(Has(packed.output, textured.image_name + ": resized from 800 x 608 to 1024 x 512\n"))
      << packed.output;
  EXPECT_TRUE(Has(packed.output, "4 of 4 files prepared\n")) << packed.output;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The description the engine gives a mesh of the file's polygons as triangles, counted
    // from the original's chunks: points, faces, and each surface's element.
    const real::expected_object_c expected = real::Expect(ReadFileBytes(real::models + c.model));
    EXPECT_TRUE(Has(expected.counts, "\nFaces: " + std::to_string(c.faces) + "\n"));
    const dump_result_c dump = demo.Dump(c.name);
    ASSERT_EQ(dump.exit_code, 0) << dump.errors;
    EXPECT_TRUE(Has(dump.output, expected.counts)) << dump.output;
    for (const std::string &element : expected.elements)
      EXPECT_TRUE(Has(dump.output, "\n\n" + element)) << element << "in\n" << dump.output;
  }
}

// The same object with its picture beside it rather than under the author's path: the picture
// is found by its file name, in any case, and the prepared object names it so.
TEST_F(zar_prepare_f, ARealObjectsWindowsPathIsFoundBesideIt) {
  namespace real = lwo_real_files;
  demo.Write("textured.lwo", ReadFileBytes(real::models + real::textured));
  demo.Write("image2.JPG", ReadFileBytes(real::models + real::image));
  const zar_result_c packed = Zar("--prepare");
  ASSERT_EQ(packed.status, 0) << packed.errors;
  EXPECT_EQ(packed.errors, "");
  EXPECT_EQ(packed.output,
            "image2.JPG: resized from 800 x 608 to 1024 x 512\n"
            "textured.lwo: 6 polygons of four or more points made into 12 triangles\n"
            "textured.lwo: C:\\Users\\ACG\\Desktop\\ASSIMP\\r35\\test\\models\\3DS\\IMAGE2.jpg "
            "named as image2.JPG, found in the root\n"
            "2 of 2 files prepared\n");
  const dump_result_c dump = demo.Dump("textured.lwo");
  ASSERT_EQ(dump.exit_code, 0) << dump.errors;
  EXPECT_TRUE(Has(dump.output, "Color Map")) << dump.output;
}

TEST_F(zar_prepare_f, AStudioCubeWithAnOddPicturePlaysOnlyAfterPreparation) {
  demo.Write("cube.3ds", ReadFileBytes(models + cube));
  demo.Write("k-vale.dem", "DEMO\n"
                           "AddObject gl GL_RENDERER\n"
                           "AddObject gl cube SCENE cube.3ds\n"
                           "AddEvent gl cube show PLAY\n"
                           "Wait 0.2\n");
  const std::string environment = "XDG_CONFIG_HOME='" + demo.Path("config") + "'";

  // Without its map the tree is refused, naming the file that names the map, and nothing is
  // written.
  zar_result_c packed = Zar("--prepare");
  EXPECT_EQ(packed.status, 1);
  EXPECT_EQ(packed.errors, "zar: missing TEST.PNG, named by cube.3ds\n"
                           "zar: 1 missing file: nothing written\n");
  EXPECT_FALSE(std::filesystem::exists(demo.Path("k-vale.zar")));
  EXPECT_FALSE(std::filesystem::exists(demo.Path("k-vale.zar.tmp")));

  // A JPEG of 800 x 608 under the map's name: packed as it is, the player refuses it.
  demo.Write("test.png", ReadFileBytes(models + odd_picture));
  demo.Pack();
  player_result_c played = demo.Run(environment);
  EXPECT_EQ(played.exit_code, 255);
  EXPECT_TRUE(Has(played.errors, "[TEST.PNG]: Incorrect texture size!")) << played.errors;

  packed = Zar("--prepare");
  ASSERT_EQ(packed.status, 0) << packed.errors;
  EXPECT_EQ(packed.output, "test.png: resized from 800 x 608 to 1024 x 512\n"
                           "1 of 3 files prepared\n");
  played = demo.Run(environment);
  EXPECT_EQ(played.exit_code, 0) << played.errors;
  EXPECT_EQ(played.errors, "");
  // Still a JPEG, as the engine reads it.
  const dump_result_c dump = demo.Dump("cube.3ds");
  EXPECT_EQ(dump.exit_code, 0) << dump.errors;
  EXPECT_TRUE(Has(dump.output, "Color Map")) << dump.output;
}

TEST_F(zar_prepare_f, FilesThatNeedNothingAreStoredAsTheyAre) {
  // A triangulated object, a picture of power-of-two sides and a text: preparing changes
  // nothing, so the archive is the one plain packing makes, byte for byte.
  demo.Write("tri.lwo", Form(PointsChunk({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) +
                             SurfaceNamesChunk({"Default"}) + PolygonsChunk({{{0, 1, 2}, 1}})));
  demo.Write("pictures\\test.png", ReadFileBytes(models + "3DS/test.png")); // 512 x 512
  demo.Write("notes.txt", "any text");
  ASSERT_EQ(Zar("", "plain.zar").status, 0);
  const zar_result_c packed = Zar("--prepare", "prepared.zar");
  ASSERT_EQ(packed.status, 0) << packed.errors;
  EXPECT_EQ(packed.output, "0 of 3 files prepared\n");
  const std::string plain = ReadFileBytes(demo.Path("plain.zar"));
  EXPECT_FALSE(plain.empty());
  EXPECT_TRUE(ReadFileBytes(demo.Path("prepared.zar")) == plain);
}

TEST_F(zar_prepare_f, PolygonsTheEngineCannotDrawAreLeftOutWithAWarning) {
  // A square, a single point, and a triangle (surface -1) that carries one detail triangle.
  const std::string triangle = Be16(3) + Be16(0) + Be16(1) + Be16(2);
  demo.Write("odd.lwo", Form(PointsChunk({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) +
                             SurfaceNamesChunk({"Default"}) +
                             Chunk("POLS", Be16(4) + Be16(0) + Be16(1) + Be16(2) + Be16(3) +
                                               Be16(1) + Be16(1) + Be16(3) + Be16(1) + triangle +
                                               Be16(0xFFFF) + Be16(1) + triangle + Be16(1))));
  const zar_result_c packed = Zar("--prepare");
  ASSERT_EQ(packed.status, 0) << packed.errors;
  EXPECT_EQ(packed.errors, "zar: warning: odd.lwo: 1 single point and 1 detail polygon left out: "
                           "the engine cannot draw them\n");
  EXPECT_EQ(packed.output, "odd.lwo: 1 polygon of four or more points made into 2 triangles; "
                           "1 single point and 1 detail polygon left out\n"
                           "1 of 1 files prepared\n");
  const dump_result_c dump = demo.Dump("odd.lwo");
  ASSERT_EQ(dump.exit_code, 0) << dump.errors;
  EXPECT_TRUE(Has(dump.output, "\nFaces: 3\n")) << dump.output;
}

TEST_F(zar_prepare_f, TheSampleObjectsPlayOnlyAfterPreparation) {
  const std::string command = "python3 '" + std::string(KVALE_SOURCE_DIR) +
                              "/demo/objects/make-objects.py' '" + demo.Path("data") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  demo.Write("crate.scn", "SCENE\nLoadObject crate.lwo\n");
  const std::string before = ReadFileBytes(demo.Path("data/crate.lwo"));

  demo.Pack();
  EXPECT_TRUE(Has(demo.Dump("crate.lwo").errors, "Polygons not supported!"));
  EXPECT_TRUE(Has(demo.Dump("crate.scn").errors, "Polygons not supported!"));

  const zar_result_c packed = Zar("--prepare");
  ASSERT_EQ(packed.status, 0) << packed.errors;
  EXPECT_TRUE(Has(packed.output, "crate.lwo: 6 polygons of four or more points made into "
                                 "12 triangles\n"))
      << packed.output;
  EXPECT_TRUE(Has(packed.output, "crate.png: resized from 100 x 100 to 128 x 128\n"))
      << packed.output;
  const dump_result_c dump = demo.Dump("crate.scn");
  ASSERT_EQ(dump.exit_code, 0) << dump.errors;
  EXPECT_TRUE(Has(dump.output, "\nFaces: 12\n")) << dump.output;
  EXPECT_TRUE(Has(dump.output, "Color Map")) << dump.output;
  // The files on disk are left as they were.
  EXPECT_TRUE(ReadFileBytes(demo.Path("data/crate.lwo")) == before);
}

} // namespace
