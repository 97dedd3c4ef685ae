// zar c --prepare opens what the demo reaches with the player's own checks, so that it refuses
// to pack what the player would refuse, with the player's message; files that nothing reaches
// and that the engine cannot read are warned about, a line each; pictures that objects name by
// the author's absolute Windows paths are found by their file names.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/loaders/lwo2_bytes.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/demo_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/png_bytes.h"

namespace {

struct zar_result_c {
  int status;
  std::string errors; // standard error
  std::string output; // standard output
};

zar_result_c PackPrepared(demo_run_c &demo) {
  const std::string command = "cd '" + demo.Path(".") + "' && '" + BinDir() +
                              "/zar' c --prepare k-vale.zar data >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(demo.Path("err.txt")),
          ReadFileBytes(demo.Path("out.txt"))};
}

// A LightWave object of one triangle with a planar colour texture of the image.
std::string TexturedObject(const std::string &image) {
  return Form(PointsChunk({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + SurfaceNamesChunk({"skin"}) +
              PolygonsChunk({{{0, 1, 2}, 1}}) +
              SurfaceChunk("skin", SubChunk("CTEX", Text("Planar Image Map")) +
                                       SubChunk("TFLG", Be16(4)) + SubChunk("TIMG", Text(image))));
}

const std::string broken_png = PngBytes(4, 4, 3).substr(0, 40);

TEST(ZarPlayerChecks, WhatThePlayerRefusesIsNotPacked) {
  struct {
    const char *what;
    const char *scene_name;
    std::string scene;
    std::string picture;
  } cases[] = {
      {"a LightWave scene of a version the player does not read", "scene.lws",
       "LWSC\n6\n\nLoadObject ball.lwo\n", PngBytes(4, 4, 3)},
      {"a picture that does not decode", "scene.scn", "SCENE\nLoadObject ball.lwo\n", broken_png},
      {"a command the player does not know", "scene.scn", "SCENE\nLoadObject ball.lwo\nFly 3\n",
       PngBytes(4, 4, 3)},
      {"the same picture reached through a LightWave scene", "scene.lws",
       "LWSC\n1\n\nLoadObject ball.lwo\n", broken_png},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    demo_run_c demo;
    demo.Write("k-vale.dem", std::string("DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE ") +
                                 c.scene_name + "\n");
    demo.Write(c.scene_name, c.scene);
    demo.Write("ball.lwo", TexturedObject("skin.png"));
    demo.Write("skin.png", c.picture);
    // The player's message for the scene, as --dump gives it from the unpacked tree.
    const dump_result_c dump = demo.Dump(c.scene_name, true);
    ASSERT_EQ(dump.exit_code, 255) << dump.output;
    ASSERT_EQ(dump.errors.rfind("\n*** ", 0), 0u) << dump.errors;

    const zar_result_c packed = PackPrepared(demo);
    EXPECT_EQ(packed.status, 1);
    EXPECT_EQ(packed.errors, dump.errors.substr(1));
    EXPECT_FALSE(std::filesystem::exists(demo.Path("k-vale.zar")));
  }
}

// Scene command files are checked through their waits: the commands after a wait run from the
// root, as the player resumes them, and so do those of a file whose include waited; an error
// there stops the packing with its file and line.
TEST(ZarPlayerChecks, ErrorsAfterAWaitStopThePackingWithTheirPlace) {
  struct {
    const char *what, *middle, *part;
    int status;
    const char *errors;
  } cases[] = {
      {"nothing wrong", "", "", 0, ""},
      {"an unknown item after a wait", "", "MoveObject Ghost {1 0 0}\n", 1,
       "*** K7R Error [Ghost]: Cannot find item!\nin a\\b\\part.scn, line 4\n"},
      {"an unknown command after an include that waited", "Fly 3\n", "", 1,
       "*** K7R Error [Fly]: Unknown command!\nin a\\mid.scn, line 4\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    demo_run_c demo;
    demo.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE s.scn\n");
    demo.Write("s.scn", "SCENE\nIncludeScene a\\mid.scn\n");
    // Both load ball.lwo after the wait: from the root, where it is.
    demo.Write("a\\mid.scn",
               std::string("SCENE\nIncludeScene b\\part.scn\nLoadObject ball.lwo\n") + c.middle);
    demo.Write("a\\b\\part.scn", std::string("SCENE\nWait 10\nLoadObject ball.lwo\n") + c.part);
    demo.Write("ball.lwo", TexturedObject("skin.png"));
    demo.Write("skin.png", PngBytes(4, 4, 3));
    const zar_result_c packed = PackPrepared(demo);
    EXPECT_EQ(packed.status, c.status);
    EXPECT_EQ(packed.errors, c.errors);
    EXPECT_EQ(std::filesystem::exists(demo.Path("k-vale.zar")), c.status == 0);
  }
}

TEST(ZarPlayerChecks, UnreachedFilesTheEngineCannotReadAreWarnedAbout) {
  demo_run_c demo;
  demo.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE scene.scn\n"
                           "AddObject m MP3_PLAYER music.mp3\n");
  demo.Write("music.mp3", "not looked at");
  demo.Write("scene.scn", "SCENE\nLoadObject ball.lwo\n");
  demo.Write("ball.lwo", TexturedObject("skin.png"));
  demo.Write("skin.png", PngBytes(4, 4, 3));
  demo.Write("spare.png", PngBytes(4, 4, 3)); // readable: nothing to say
  demo.Write("old\\broken.png", broken_png);
  demo.Write("notes.txt", "to do");
  const zar_result_c packed = PackPrepared(demo);
  EXPECT_EQ(packed.status, 0) << packed.errors;
  EXPECT_EQ(packed.errors,
            "zar: warning: notes.txt: not reached from k-vale.dem, and of no format the engine "
            "reads\n"
            "zar: warning: old\\broken.png: not reached from k-vale.dem, and the engine cannot "
            "read it: *** IMAGE Error [old\\broken.png]: Unexpected end of file!\n");
}

TEST(ZarPlayerChecks, ScenesTheEngineRefusesAreNotPackedEvenWhenNothingReachesThem) {
  const struct {
    const char *what;
    const char *name;
    std::string scene;
    const char *error;
  } cases[] = {
      {"a LightWave scene of a version the player does not read", "old\\scene.lws", "LWSC\n6\n",
       "*** K7R Error [old\\scene.lws]: Invalid file version 6 (LightWave scenes of versions 1 "
       "to 5 are read)!\nin old\\scene.lws, line 2\n"},
      {"a version-5 LightWave scene with a broken envelope", "old\\move.lws",
       "LWSC\n5\nAddNullObject a\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n0\n}\n",
       "*** K7R Error [old\\move.lws]: Invalid number of keyframes!\nin old\\move.lws, line 8\n"},
      {"a version-2 LightWave scene cut short", "spare.lws",
       "LWSC\n2\nAddNullObject a\nObjectMotion (unnamed)\n9\n1\n",
       "*** K7R Error [spare.lws]: Unexpected end of file!\nin spare.lws, line 6\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    demo_run_c demo;
    demo.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE scene.scn\n");
    demo.Write("scene.scn", "SCENE\nLoadObject ball.lwo\n");
    demo.Write("ball.lwo", TexturedObject("skin.png"));
    demo.Write("skin.png", PngBytes(4, 4, 3));
    demo.Write(c.name, c.scene);
    const zar_result_c packed = PackPrepared(demo);
    EXPECT_EQ(packed.status, 1);
    EXPECT_EQ(packed.errors, c.error);
    EXPECT_FALSE(std::filesystem::exists(demo.Path("k-vale.zar")));
  }
}

TEST(ZarPlayerChecks, AbsoluteWindowsPathsOfPicturesAreFoundByTheirFileNames) {
  const std::string windows_path = "C:\\Users\\me\\Pictures\\SKIN.png";
  struct {
    const char *what;
    const char *scene_name;
    const char *scene;
    const char *picture; // where the tree holds it; null for nowhere
    const char *renamed; // the name the prepared object gives it; null when still missing
  } cases[] = {
      // The scene command file loads the object in its folder, LightWave scenes from the root.
      {"in the object's folder", "s.scn", "SCENE\nLoadObject objects\\ball.lwo\n",
       "objects\\skin.png", "skin.png"},
      {"in the object's folder, from a LightWave scene", "s.lws",
       "LWSC\n1\n\nLoadObject objects\\ball.lwo\n", "objects\\skin.png", "objects\\skin.png"},
      {"in the root, from a LightWave scene", "s.lws", "LWSC\n1\n\nLoadObject objects\\ball.lwo\n",
       "Skin.PNG", "Skin.PNG"},
      // Opened in its folder, the object cannot name a file above it.
      {"in the root", "s.scn", "SCENE\nLoadObject objects\\ball.lwo\n", "Skin.PNG", nullptr},
      {"elsewhere", "s.scn", "SCENE\nLoadObject objects\\ball.lwo\n", "pictures\\skin.png",
       nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    demo_run_c demo;
    demo.Write("k-vale.dem", std::string("DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE ") +
                                 c.scene_name + "\n");
    demo.Write(c.scene_name, c.scene);
    demo.Write("objects\\ball.lwo", TexturedObject(windows_path));
    demo.Write(c.picture, PngBytes(4, 4, 3));
    const zar_result_c packed = PackPrepared(demo);
    if (!c.renamed) {
      EXPECT_EQ(packed.status, 1);
      EXPECT_EQ(packed.errors, "zar: missing objects\\" + windows_path +
                                   ", named by objects\\ball.lwo\n"
                                   "zar: 1 missing file: nothing written\n");
      continue;
    }
    ASSERT_EQ(packed.status, 0) << packed.errors;
    EXPECT_EQ(packed.errors, "");
    EXPECT_EQ(packed.output,
              "objects\\ball.lwo: " + windows_path + " named as " + c.renamed + ", found in " +
                  (std::string(c.picture).find('\\') != std::string::npos ? "the object's folder"
                                                                          : "the root") +
                  "\n1 of 4 files prepared\n");
    // The packed scene plays: its object finds the picture.
    const dump_result_c dump = demo.Dump(c.scene_name);
    EXPECT_EQ(dump.exit_code, 0) << dump.errors;
    EXPECT_NE(dump.output.find("Color Map"), std::string::npos) << dump.output;
  }
}

// A LightWave 6 object of one triangle whose colour image is the clip of the name; of the form
// type given, and cut to its first length bytes.
std::string Lwo2Object(const std::string &image, const std::string &type = "LWO2",
                       size_t length = std::string::npos) {
  const std::string block =
      ImageBlock(SubChunk("PROJ", Be16(0)) + SubChunk("AXIS", Be16(2)) + SubChunk("IMAG", Vx(1)));
  return Form(TagsChunk({"skin"}) + PointsChunk({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) +
                  FacesChunk({{0, 1, 2}}) + SurfaceTagsChunk({{0, 0}}) +
                  Chunk("CLIP", Be32(1) + SubChunk("STIL", Name(image))) +
                  Lwo2SurfaceChunk("skin", block),
              type)
      .substr(0, length);
}

TEST(ZarPlayerChecks, LightWave6ObjectsAreCheckedAsThePlayerLoadsThem) {
  struct {
    const char *what;
    std::string object;
    const char *picture; // the name the tree gives the picture
    bool player_refuses; // with its message, as --dump gives it
    const char *errors;  // otherwise what zar says
  } cases[] = {
      {"an LWO3 object", Lwo2Object("skin.png", "LWO3"), "skin.png", true, nullptr},
      {"a cut object", Lwo2Object("skin.png", "LWO2", 60), "skin.png", true, nullptr},
      {"the picture of its clip is missing", Lwo2Object("pictures/skin.png"), "skin.png", false,
       "zar: missing pictures\\skin.png, named by ball.lwo\n"
       "zar: 1 missing file: nothing written\n"},
      {"the picture of its clip, in a folder", Lwo2Object("pictures/skin.png"),
       "pictures\\skin.png", false, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    demo_run_c demo;
    demo.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE scene.scn\n");
    demo.Write("scene.scn", "SCENE\nLoadObject ball.lwo\n");
    demo.Write("ball.lwo", c.object);
    demo.Write(c.picture, PngBytes(4, 4, 3));
    const zar_result_c packed = PackPrepared(demo);
    if (!c.player_refuses) {
      EXPECT_EQ(packed.status, *c.errors ? 1 : 0);
      EXPECT_EQ(packed.errors, c.errors);
      continue;
    }
    const dump_result_c dump = demo.Dump("scene.scn", true);
    ASSERT_EQ(dump.exit_code, 255) << dump.output;
    ASSERT_EQ(dump.errors.rfind("\n*** K7R Error [ball.lwo]: ", 0), 0u) << dump.errors;
    EXPECT_EQ(packed.status, 1);
    EXPECT_EQ(packed.errors, dump.errors.substr(1));
    EXPECT_FALSE(std::filesystem::exists(demo.Path("k-vale.zar")));
  }

  // Reached by nothing, a broken one is refused all the same, as a broken scene is.
  demo_run_c demo;
  demo.Write("k-vale.dem", "DEMO\n");
  demo.Write("old.lwo", Lwo2Object("skin.png", "LWO3"));
  demo.Write("skin.png", PngBytes(4, 4, 3));
  const zar_result_c packed = PackPrepared(demo);
  EXPECT_EQ(packed.status, 1);
  EXPECT_EQ(packed.errors, "*** K7R Error [old.lwo]: LWO3 objects not supported!\n");
  EXPECT_FALSE(std::filesystem::exists(demo.Path("k-vale.zar")));
}

} // namespace
