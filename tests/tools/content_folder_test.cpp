// A content folder as the author's window plays it: served as an archive of it would serve it,
// prepared in memory, read again only where it changed, and back to the files that played when
// a new read fails.
#include "tools/content_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files/fshell.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/demo_run.h"
#include "tests/support/fatal_error.h"
#include "tests/support/png_bytes.h"

namespace {

// The bytes the mounted folder serves for the name.
std::string Served(const content_folder_c &folder, const char *name) {
  std::unique_ptr<illaccess_c> mounted = folder.Mount();
  const ifsfile_c file(name);
  return std::string(reinterpret_cast<const char *>(file.GetData()), size_t(file.GetSize()));
}

TEST(ContentFolder, ServesThePreparedTreeAndReadsOnlyWhatChanged) {
  demo_run_c tree;
  tree.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE s.scn\n");
  tree.Write("s.scn", "SCENE\nLoadObject Maps\\Quad.LWO\n");
  tree.Write("maps\\quad.lwo",
             Form(PointsChunk({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) +
                  SurfaceNamesChunk({"skin"}) + PolygonsChunk({{{0, 1, 2, 3}, 1}}) +
                  SurfaceChunk("skin", SubChunk("FLAG", Be16(0x100)))));
  content_folder_c folder(tree.Path("data").c_str());
  EXPECT_EQ(folder.Mount(), nullptr);
  folder.Take();
  folder.Keep();
  EXPECT_EQ(folder.GetFilesRead(), 3);
  // Any case, backslashes; the quad made into two triangles, as zar c --prepare stores it.
  const std::string quad = Served(folder, "MAPS\\QUAD.lwo");
  EXPECT_NE(quad, ReadFileBytes(tree.Path("data/maps/quad.lwo")));
  EXPECT_EQ(ReadBe32(quad, 4) + 8, quad.size());
  EXPECT_EQ(FatalErrorOf([&] { Served(folder, "maps/quad.lwo"); }),
            "FSHELL|maps/quad.lwo|File does not exist!");

  tree.Write("s.scn", "SCENE\nLoadObject maps\\quad.lwo\nAddCamera eye\n");
  folder.Take();
  folder.Keep();
  EXPECT_EQ(folder.GetFilesRead(), 1);
  EXPECT_EQ(Served(folder, "s.scn"), "SCENE\nLoadObject maps\\quad.lwo\nAddCamera eye\n");
  EXPECT_EQ(Served(folder, "maps\\quad.lwo"), quad);
}

TEST(ContentFolder, AReadThatFailsKeepsTheFilesThatPlayed) {
  demo_run_c tree;
  tree.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE s.scn\n");
  tree.Write("s.scn", "SCENE\nAddCamera eye\n");
  content_folder_c folder(tree.Path("data").c_str());
  folder.Take();
  folder.Keep();
  // An error after a wait stops the read, with its place.
  tree.Write("s.scn", "SCENE\nWait 30\nMoveCamera ghost {1 0 0}\n");
  try {
    folder.Take();
    FAIL() << "no error";
  } catch (const fatal_error_c &error) {
    EXPECT_STREQ(error.what(), "*** K7R Error [ghost]: Cannot find item!\n");
    EXPECT_STREQ(error.Place(), "in s.scn, line 3\n");
  }
  EXPECT_EQ(Served(folder, "s.scn"), "SCENE\nAddCamera eye\n");
  // One that reads, then is given up for the files before it.
  tree.Write("s.scn", "SCENE\nAddCamera other\n");
  folder.Take();
  EXPECT_EQ(Served(folder, "s.scn"), "SCENE\nAddCamera other\n");
  folder.Restore();
  EXPECT_EQ(Served(folder, "s.scn"), "SCENE\nAddCamera eye\n");
  // A folder that cannot be packed.
  std::filesystem::remove_all(tree.Path("data"));
  std::filesystem::create_directories(tree.Path("data"));
  EXPECT_EQ(FatalErrorOf([&] { folder.Take(); }).rfind("ZAR|", 0), 0u);
  EXPECT_EQ(Served(folder, "s.scn"), "SCENE\nAddCamera eye\n");
}

} // namespace
