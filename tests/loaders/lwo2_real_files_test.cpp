// LightWave 6 objects made by LightWave and other programs (from Debian's assimp-testmodels,
// copied into tests/data/lwo2): their counts and surfaces against this test's own walk of the
// chunks (and the face counts `assimp info` gives), the LightWave scenes of the collection
// playing their LWO2 cube, and a captured frame of the box whose picture is placed by texture
// coordinates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "loaders/loadlwo2.h"
#include "loaders/open_item.h"
#include "render/headless_renderer.h"
#include "scene/scene.h"
#include "tests/loaders/lwo2_bytes.h"
#include "tests/support/captured_frames.h"
#include "tests/support/demo_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_files.h"

namespace {

const std::string data = std::string(KVALE_SOURCE_DIR) + "/tests/data/";
const std::string fixtures = data + "lwo2/";

// A variable-length index at the place, which moves past it.
uint32_t ReadVx(const std::string &bytes, size_t &at) {
  if (uint8_t(bytes[at]) != 0xFF) {
    at += 2;
    return ReadBe16(bytes, at - 2);
  }
  at += 4;
  return ReadBe32(bytes, at - 4) & 0xFFFFFF;
}

// What a surface should become, by the file's chunks.
struct expected_surface_c {
  int32_t triangles = 0;
  std::set<uint32_t> points; // the file points its faces use, counted over every layer
  int32_t corners = 0;
  bool smoothed = false;
  bool textured = false;
  vec3_c color;
};

std::map<std::string, expected_surface_c> WalkChunks(const std::string &file) {
  std::vector<std::string> tags;
  std::vector<std::vector<uint32_t>> faces; // of the last "POLS", global points
  std::vector<std::string> face_surfaces;
  std::map<std::string, expected_surface_c> surfaces;
  uint32_t first_point = 0, point_count = 0;
  const auto flush = [&] {
    for (size_t f = 0; f < faces.size(); f++) {
      expected_surface_c &s = surfaces[face_surfaces[f]];
      s.triangles += int32_t(faces[f].size()) - 2;
      s.corners += int32_t(faces[f].size());
      s.points.insert(faces[f].begin(), faces[f].end());
    }
    faces.clear();
  };
  for (const iff_chunk_c &chunk : ReadFormChunks(file)) {
    const std::string &d = chunk.data;
    if (chunk.id == "TAGS") {
      for (size_t at = 0; at < d.size(); at += (std::strlen(d.c_str() + at) + 2) & ~size_t(1))
        tags.push_back(d.c_str() + at);
    } else if (chunk.id == "PNTS") {
      first_point += point_count;
      point_count = uint32_t(d.size() / 12);
    } else if (chunk.id == "POLS" && d.substr(0, 4) == "FACE") {
      flush();
      for (size_t at = 4; at < d.size();) {
        const uint32_t n = ReadBe16(d, at) & 0x3FF;
        at += 2;
        std::vector<uint32_t> face;
        for (uint32_t k = 0; k < n; k++)
          face.push_back(first_point + ReadVx(d, at));
        faces.push_back(face);
      }
      face_surfaces.assign(faces.size(), "Default");
    } else if (chunk.id == "PTAG" && d.substr(0, 4) == "SURF") {
      for (size_t at = 4; at < d.size();) {
        const uint32_t face = ReadVx(d, at);
        face_surfaces[face] = tags[ReadBe16(d, at)];
        at += 2;
      }
    } else if (chunk.id == "SURF") {
      flush();
      const std::string name = d.c_str();
      size_t at = (name.size() + 2) & ~size_t(1);
      at += (std::strlen(d.c_str() + at) + 2) & ~size_t(1);
      expected_surface_c &s = surfaces[name];
      for (const iff_chunk_c &sub : ReadChunks(d, at, d.size(), 6)) {
        if (sub.id == "COLR")
          s.color.Set(ReadBeFloat(sub.data, 0), ReadBeFloat(sub.data, 4), ReadBeFloat(sub.data, 8));
        else if (sub.id == "SMAN")
          s.smoothed = ReadBeFloat(sub.data, 0) > 0.0f;
        else if (sub.id == "BLOK")
          s.textured = true;
      }
    }
  }
  flush();
  return surfaces;
}

TEST(lwo2_real_files, CountsAndSurfacesAreTheChunksOwn) {
  struct {
    const char *name;     // under tests/data
    int32_t assimp_faces; // "Faces" of `assimp info`
  } cases[] = {{"lwo2/boxuv.lwo", 12},
               {"lwo2/hierarchy.lwo", 564},
               {"lwo2/concave_polygon.lwo", 64},
               {"lightwave/simple_cube.lwo", 12}};
  memory_files_c files;
  files.files["boxuv.png"] = ReadFileBytes(fixtures + "boxuv.png");
  headless_renderer_c renderer;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = ReadFileBytes(data + c.name);
    ASSERT_FALSE(bytes.empty());
    files.files[c.name] = bytes;
    ifsfile_c file(c.name);
    ASSERT_TRUE(loadlwo2_c::check_header(file));
    std::unique_ptr<mesh_c> mesh(loadlwo2_c::Load(file, &renderer));
    std::map<std::string, expected_surface_c> expected = WalkChunks(bytes);
    EXPECT_EQ(mesh->CountFaces(), c.assimp_faces);

    std::set<std::string> drawn;
    for (mesh_c::element_c *element = mesh->elements.Head(); element; element = element->Next()) {
      SCOPED_TRACE(element->GetName());
      ASSERT_TRUE(expected.count(element->GetName()));
      const expected_surface_c &s = expected[element->GetName()];
      drawn.insert(element->GetName());
      ASSERT_NE(element->AsTriMesh(), nullptr);
      EXPECT_EQ(element->CountPrimitives(), s.triangles);
      EXPECT_EQ(element->material.HasFlag(material_c::MATERIAL_SMOOTHING), s.smoothed);
      EXPECT_EQ(element->material.color_map != nullptr, s.textured);
      EXPECT_EQ(element->material.color.x, s.color.x);
      EXPECT_EQ(element->material.color.y, s.color.y);
      EXPECT_EQ(element->material.color.z, s.color.z);
      // Each file point once, unless smoothing splits it at creases: never more than a corner.
      if (s.smoothed) {
        EXPECT_GE(element->point_count, int32_t(s.points.size()));
        EXPECT_LE(element->point_count, s.corners);
      } else {
        EXPECT_EQ(element->point_count, int32_t(s.points.size()));
      }
    }
    for (const auto &[name, s] : expected) {
      if (s.triangles > 0) {
        EXPECT_TRUE(drawn.count(name)) << name;
      }
    }
  }
}

// The LightWave scenes of the same collection (tests/data/lightwave) with their own LWO2 cube:
// each loads its one object as that mesh and plays.
TEST(lwo2_real_files, LightWaveScenesLoadAndPlayTheirCube) {
  memory_files_c files;
  files.files["simple_cube.lwo"] = ReadFileBytes(data + "lightwave/simple_cube.lwo");
  headless_renderer_c renderer;
  for (const char *name : {"move_xz_spline.lws", "move_xz_bezier.lws", "move_x_post_repeat.lws"}) {
    SCOPED_TRACE(name);
    files.files[name] = ReadFileBytes(data + "lightwave/" + name);
    scene_c scene(name);
    LoadInto(&scene, name, &renderer);
    ASSERT_EQ(scene.objects.Count(), 1);
    mesh_c *cube = dynamic_cast<mesh_c *>(scene.objects.Head());
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->CountFaces(), 12);
    EXPECT_EQ(cube->CountPoints(), 8);
    // Its envelopes move it as the scene plays.
    scene.SetTime(0.0f);
    scene.EvaluateClocks();
    const vec3_c start = cube->position;
    for (int frame = 0; frame < 4; frame++) {
      scene.Render(&renderer, nullptr);
      renderer.EndFrame();
      scene.AdvanceTime(0.4f);
    }
    EXPECT_NE(cube->position.x, start.x);
  }
}

TEST(lwo2_real_files, ACapturedFrameShowsTheBoxsPictureTheRightWayRound) {
  demo_run_c demo;
  demo.Write("boxuv.lwo", ReadFileBytes(fixtures + "boxuv.lwo"));
  demo.Write("boxuv.png", ReadFileBytes(fixtures + "boxuv.png"));
  demo.Write("box.scn", "SCENE\nAddCamera eye\nCameraPosition eye \"0 0 -2.2\"\n"
                        "AddLight sun DISTANT\nLightColor sun \"1 1 1\"\nLightIntensity sun 1\n"
                        "LoadObject boxuv.lwo\n");
  player_result_c result = demo.CaptureScene("box.scn", "0.2");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  const std::string frame = ReadFileBytes(demo.Path("out/000001.png"));
  ASSERT_FALSE(frame.empty());
  // The camera looks along +z at the box's -z face, lit head on, which fills about x 95..545,
  // y 15..465 of 640 x 480. Its part of the picture is the white "-Z" above a white line, on
  // black: upright, the line is below the text; not mirrored, the dash is left of the Z.
  struct {
    const char *name;
    int x, y;
    bool white;
  } cases[] = {
      {"the line, below", 290, 396, true},  {"no line above", 290, 84, false},
      {"the dash, left", 230, 263, true},   {"no dash right", 410, 263, false},
      {"the top of the Z", 305, 192, true}, {"inside the face, beside the text", 130, 240, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t color = FramePixel(frame, c.x, c.y);
    const uint8_t rgb[3] = {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)};
    const int low = std::min({rgb[0], rgb[1], rgb[2]}), high = std::max({rgb[0], rgb[1], rgb[2]});
    EXPECT_TRUE(c.white ? low > 180 : high < 60)
        << int(rgb[0]) << ' ' << int(rgb[1]) << ' ' << int(rgb[2]);
  }
}

} // namespace
