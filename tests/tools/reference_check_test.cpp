// Finding the files that a tree's content names and lacks, looked up as the player would.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/fshell.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/demo_run.h"
#include "tests/support/fatal_error.h"
#include "tests/support/png_bytes.h"
#include "tools/reference_check.h"

namespace {

// A LightWave object of one triangle whose surface has a planar colour texture of the image.
std::string TexturedObject(const std::string &image) {
  return Form(PointsChunk({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + SurfaceNamesChunk({"skin"}) +
              PolygonsChunk({{{0, 1, 2}, 1}}) +
              SurfaceChunk("skin", SubChunk("CTEX", Text("Planar Image Map")) +
                                       SubChunk("TFLG", Be16(4)) + SubChunk("TIMG", Text(image))));
}

class reference_check_f : public ::testing::Test {
protected:
  std::string Missing() {
    std::vector<source_file_c> files =
        ListFiles(tree.Path("k-vale.zar").c_str(), tree.Path("data").c_str());
    std::string text;
    for (const missing_file_c &file : FindMissingFiles(files))
      text += file.name + " <- " + file.named_by + "\n";
    return text;
  }

  demo_run_c tree; // its data/ folder is the tree
};

TEST_F(reference_check_f, NamesAreLookedUpFromWhereTheEngineOpensThem) {
  tree.Write("k-vale.dem", "DEMO\n"
                           "AddObject music MP3_PLAYER Music.MP3\n" // any case
                           "AddObject gone MP3_PLAYER lost.mp3\n"
                           "AddObject gl GL_RENDERER\n"
                           "AddObject gl main SCENE scenes\\main.scn\n"
                           "AddObject gl nowhere SCENE nowhere.scn\n"
                           "AddObject MUSIC MP3_PLAYER again.mp3\n"); // not a second player
  tree.Write("music.mp3", "not looked at");
  // Opened without a scope: its own names count from the root.
  tree.Write("scenes\\main.scn", "SCENE\n"
                                 "IncludeScene scenes\\parts\\part.scn\n"
                                 "LoadObject scenes\\objects\\ship.lwo\n"
                                 "LoadObject scenes\\sprite.spr\n"
                                 "AddPostProcess floor GRID scenes\\floor.rto H=4 V=4\n");
  // Opened in its folder; it waits behind the file it includes, and goes on from the root.
  tree.Write("scenes\\parts\\part.scn", "SCENE\n"
                                        "IncludeScene orbit.lws\n"
                                        "WaitFor 0\n" // does not wait
                                        "LoadObject here.lwo\n"
                                        "IncludeScene deeper\\wait.scn\n"
                                        "LoadObject here.lwo\n");
  tree.Write("scenes\\parts\\deeper\\wait.scn", "SCENE\nWait 1\nLoadObject late.lwo\n");
  tree.Write("scenes\\parts\\here.lwo", TexturedObject("here.png"));
  tree.Write("scenes\\parts\\here.png", PngBytes(4, 4, 3));
  tree.Write("scenes\\parts\\orbit.lws", "LWSC\n1\n\nLoadObject Objects\\box.lwo\n");
  tree.Write("scenes\\objects\\ship.lwo", TexturedObject("hull.png"));
  tree.Write("scenes\\objects\\HULL.PNG", PngBytes(4, 4, 3));
  tree.Write("scenes\\sprite.spr", "SPRITE\nColorMap flare.png\nTransparencyMap mask.png\n");
  tree.Write("scenes\\flare.png", PngBytes(4, 4, 3));
  tree.Write("scenes\\floor.rto", "RTOBJECT\nPlane A=0 B=1 C=0 D=0\nColorMap floor.png\n");
  // Nothing reaches these: they are looked at from the root, or from their own folder where
  // that finds more.
  tree.Write("extra\\lonely.lwo", TexturedObject("lonely.png"));
  tree.Write("extra\\lonely.png", PngBytes(4, 4, 3));
  tree.Write("extra\\broken.spr", "SPRITE\nColorMap none.png\n");
  tree.Write("extra\\up.scn",
             "SCENE\nIncludeScene ..\\extra\\inner.scn\n"); // no way up from the root
  tree.Write("extra\\inner.scn", "SCENE\n");

  EXPECT_EQ(Missing(), "lost.mp3 <- k-vale.dem\n"
                       "scenes\\parts\\Objects\\box.lwo <- scenes\\parts\\orbit.lws\n"
                       "late.lwo <- scenes\\parts\\deeper\\wait.scn\n"
                       "here.lwo <- scenes\\parts\\part.scn\n"
                       "scenes\\mask.png <- scenes\\sprite.spr\n"
                       "scenes\\floor.png <- scenes\\floor.rto\n"
                       "nowhere.scn <- k-vale.dem\n"
                       "none.png <- extra\\broken.spr\n");
  EXPECT_STREQ(GetDirectory(), "");
}

TEST_F(reference_check_f, ATreeWithEverythingMissesNothing) {
  tree.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE a\\s.scn\n");
  tree.Write("a\\s.scn", "SCENE\nIncludeScene a\\inner.scn\n");
  tree.Write("a\\inner.scn", "SCENE\nLoadObject ..\\b\\ship.lwo\n");
  tree.Write("b\\ship.lwo", TexturedObject("Skin.png"));
  tree.Write("b\\skin.png", PngBytes(4, 4, 3));
  EXPECT_EQ(Missing(), "");
}

TEST_F(reference_check_f, AGltfFilesBuffersAndPicturesCountFromItsOwnFolder) {
  tree.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE m\\ship.gltf\n");
  tree.Write("m\\ship.gltf", R"({"asset": {"version": "2.0"},
      "buffers": [{"uri": "parts/ship.bin", "byteLength": 4},
                  {"uri": "data:application/octet-stream;base64,AAAAAA==", "byteLength": 4}],
      "images": [{"uri": "hull%20map.png"}, {"uri": "gone.png"}]})");
  tree.Write("m\\parts\\ship.bin", "four");
  tree.Write("m\\hull map.png", "not decoded");
  EXPECT_EQ(Missing(), "m\\gone.png <- m\\ship.gltf\n");
}

TEST_F(reference_check_f, LightWaveScenesOfLaterVersionsNameTheirObjectsByLinesAndLayers) {
  tree.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl a SCENE a.lws\n"
                           "AddObject gl b SCENE b.lws\n");
  tree.Write("a.lws", "LWSC\n5\nLoadObjectLayer 1 10000000 parts/my ship.lwo\n"
                      "LoadObjectLayer 2 10000001 parts\\my ship.lwo\n"
                      "LoadObjectLayer 1 hull.lwo\nAddNullObject 10000002 Hub\n");
  tree.Write("b.lws", "LWSC\n2\nLoadObject old ship.lwo\n");
  EXPECT_EQ(Missing(), "parts\\my ship.lwo <- a.lws\n"
                       "hull.lwo <- a.lws\n"
                       "old ship.lwo <- b.lws\n");
}

// What the player would stop on stops the check with the engine's own message.
TEST_F(reference_check_f, ContentThePlayerRefusesIsFatal) {
  const struct {
    const char *scene;
    const char *error;
  } cases[] = {
      {"SCENE\nIncludeScene notes.txt\n", "K7R|notes.txt|Unknown file format!"},
      {"SCENE\nLoadObject bad.lwo\n", "K7R|bad.lwo|Unexpected end of file!"},
      {"SCENE\nIncludeScene ..\\..\\up.scn\n", "FSHELL|..\\..\\|Invalid path!"},
  };
  tree.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE s.scn\n");
  tree.Write("notes.txt", "hello");
  tree.Write("bad.lwo", Form(PointsChunk({{0, 0, 0}})).substr(0, 20));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.scene);
    tree.Write("s.scn", c.scene);
    EXPECT_EQ(FatalErrorOf([&] { Missing(); }), c.error);
    EXPECT_STREQ(GetDirectory(), "");
  }
}

} // namespace
