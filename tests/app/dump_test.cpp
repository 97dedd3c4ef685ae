// Runs "k-vale --dump" on the sample demo's objects and on files it cannot open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/demo_run.h"
#include "tests/support/png_bytes.h"
#include "tests/support/text_search.h"

namespace {

// The sample demo's objects, written by its generator into data/. Like a modeller's, some hold
// squares and their picture is no power of two: they are packed with --prepare.
void WriteSampleObjects(demo_run_c &demo) {
  std::string command = std::string("python3 '") + KVALE_SOURCE_DIR +
                        "/demo/objects/make-objects.py' '" + demo.Path("data") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(Dump, DescribesTheSampleObjectsFromTheArchive) {
  demo_run_c demo;
  WriteSampleObjects(demo);
  demo.Pack("--prepare");
  struct {
    const char *file;
    // crate: a cube of 8 corners and 6 squares of two triangles; ball: two poles and 7 rings of 16
    // points, 16 triangles at each pole and 2 x 16 in each of the 6 bands; flag: 9 x 5 points, 8 x
    // 4 squares of two triangles.
    const char *counts;
    std::vector<std::string> lines;
  } cases[] = {
      {"crate.lwo",
       "Points: 8\nFaces: 12\nMaterials: 1\n",
       {"TRI-MESH MATERIAL \"Crate\"\n", "Color Map\n", "Luminosity: 0.101562\n",
        "Diffusion: 0.898438\n", "Extent: 2x2x2\n"}},
      {"ball.lwo",
       "Points: 114\nFaces: 224\nMaterials: 1\n",
       {"Smoothing\n", "Color: 0x5a8cff\n", "Specularity: 0.6\n", "Glossiness: 8\n"}},
      {"flag.lwo",
       "Points: 45\nFaces: 64\nMaterials: 1\n",
       {"Double Sided\n", "Color: 0xe62828\n", "Diffusion: 1\n"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    dump_result_c result = demo.Dump(c.file);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output.rfind(std::string("MESH \"") + c.file + "\"\n", 0), 0u)
        << result.output;
    EXPECT_TRUE(Has(result.output, c.counts)) << result.output;
    for (const std::string &line : c.lines)
      EXPECT_TRUE(Has(result.output, line)) << line << " in\n" << result.output;
  }
}

TEST(Dump, ReadsTheWorkingDirectoryWithoutAnArchive) {
  demo_run_c demo;
  WriteSampleObjects(demo);
  dump_result_c result = demo.Dump("ball.lwo", true);
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_TRUE(Has(result.output, "Points: 114\nFaces: 224\nMaterials: 1\n")) << result.output;
}

TEST(Dump, DescribesALightWaveSceneWithItsLensFlare) {
  demo_run_c demo;
  WriteSampleObjects(demo);
  demo.Write("scenes\\stage.lws", "LWSC\n1\nLoadObject crate.lwo\nAddNullObject Hub\n"
                                  "LightName Sun\nLightType 1\nLightColor 255 128 0\n"
                                  "LgtIntensity 0.5\nLensFlare 1\nFlareIntensity 0.75\n"
                                  "LensFlareFade 2\nFlareNominalDistance 12\n");
  demo.Pack("--prepare");
  dump_result_c result = demo.Dump("scenes\\stage.lws");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.errors, "");
  // The flare comes before the file's objects; the null object has no heading of its own.
  EXPECT_TRUE(Has(result.output, "SCENE \"scenes\\stage.lws\"\n")) << result.output;
  EXPECT_TRUE(Has(result.output, "Objects: 3\nPoints: 8\nFaces: 12\nMaterials: 1\nLights: 1\n\n"
                                 "FLARE \"Sun\"\nFade With Distance\nPosition: 0 0 0\n"))
      << result.output;
  EXPECT_TRUE(Has(result.output, "Intensity: 0.75\nNominal Distance: 12\n\nMESH \"crate.lwo\"\n"))
      << result.output;
  EXPECT_TRUE(Has(result.output, "LIGHT \"Sun\" (Point)\nColor: 0xff8000\nIntensity: 0.5\n"))
      << result.output;
}

TEST(Dump, DescribesTheProcessesOfASceneFile) {
  demo_run_c demo;
  demo.Write("maps\\stone.png", PngBytes(4, 4, 3));
  demo.Write("maps\\tunnel.rto", "RTOBJECT\nCylinder R=2\nColorMap stone.png\n"
                                 "Mapping CYLINDRICAL AXIS=Z\n");
  demo.Write("all.scn", "SCENE\n"
                        "AddCamera eye\n"
                        "AddPreProcess Tunnel GRID maps\\tunnel.rto H=32 V=24 FADE=4\n"
                        "AddPreProcess Stars STARBALL COLOR={1 1 1} RADIUS=50 STARS=200\n"
                        "AddPostProcess Flash BLEND ALPHA=0.5 COLOR={1 1 1}\n"
                        "AddPostProcess Tint MULTIPLY {1 0.5 0.25}\n"
                        "AddPostProcess Out FADE 0.75\n");
  demo.Pack();
  dump_result_c result = demo.Dump("all.scn");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output.rfind("SCENE \"all.scn\"\n", 0), 0u) << result.output;
  EXPECT_TRUE(Has(result.output, "Lights: 0\n"
                                 "GRID \"Tunnel\"\nExtent: 32x24\n"
                                 "DOTS \"Stars\"\nPoints: 200\n"
                                 "BLEND \"Flash\"\nColor: 1 1 1\nAlpha: 0.5\n"
                                 "MULTIPLY \"Tint\"\nColor: 1 0.5 0.25\n"
                                 "MULTIPLY \"Out\"\nColor: 0.75 0.75 0.75\n"))
      << result.output;
}

TEST(Dump, FilesThatCannotBeOpenedEndWithTheEnginesMessage) {
  demo_run_c demo;
  demo.Write("notes.txt", "Nothing the engine knows.\n");
  demo.Write("sprite.spr", "SPRITE\nColorMap missing.png\n");
  demo.Write("future.lws", "LWSC\n6\n");
  demo.Write("lamp.lws", "LWSC\n1\nLightName Lamp\nLightType 4\n");
  demo.Pack();
  struct {
    const char *file, *errors;
  } cases[] = {
      {"absent.lwo", "\n*** ZAR Error [absent.lwo]: File does not exist!\n"},
      {"notes.txt", "\n*** K7R Error [notes.txt]: Unknown file format!\n"},
      {"sprite.spr", "\n*** ZAR Error [missing.png]: File does not exist!\n"},
      {"future.lws", "\n*** K7R Error [future.lws]: Invalid file version 6 (LightWave scenes of "
                     "versions 1 to 5 are read)!\nin future.lws, line 2\n"},
      {"lamp.lws", "\n*** K7R Error [Lamp]: Unsupported light type!\nin lamp.lws, line 4\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    dump_result_c result = demo.Dump(c.file);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.errors);
  }
}

} // namespace
