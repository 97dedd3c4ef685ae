// The LightWave 6 object loader on small objects written in the test: layers, faces of any size,
// the polygons it leaves out, surfaces, texture coordinates and their splits, smoothing angles,
// projections, every error and every cut of a file.

#include "loaders/loadlwo2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "files/fshell.h"
#include "loaders/open_item.h"
#include "render/headless_renderer.h"
#include "tests/loaders/lwo2_bytes.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"
#include "tests/support/png_bytes.h"

namespace {

const std::vector<lwo_point_c> square = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};

// One layer of the points and faces, every face of surface "Skin", described by the sub-chunks.
std::string SkinObject(const std::vector<lwo_point_c> &points,
                       const std::vector<std::vector<uint32_t>> &faces,
                       const std::string &surface = "", const std::string &more = "") {
  std::vector<std::pair<uint32_t, uint16_t>> tags;
  for (uint32_t p = 0; p < faces.size(); p++)
    tags.push_back({p, 0});
  return Form(TagsChunk({"Skin"}) + LayerChunk() + PointsChunk(points) + FacesChunk(faces) +
                  SurfaceTagsChunk(tags) + more + Lwo2SurfaceChunk("Skin", surface),
              "LWO2");
}

class loadlwo2_f : public ::testing::Test {
protected:
  loadlwo2_f() { files.files["skin.png"] = PngBytes(4, 4, 3); }

  std::unique_ptr<mesh_c> Load(const std::string &bytes) {
    files.files["object.lwo"] = bytes;
    ifsfile_c file("object.lwo");
    return std::unique_ptr<mesh_c>(loadlwo2_c::Load(file, &renderer));
  }

  // "points faces materials" of the loaded object, or its error; warnings gathers the warnings.
  std::string CountsOf(const std::string &bytes, std::string *warnings = nullptr) {
    std::string counts, gathered;
    report_channel_c channel;
    channel.buffer = &gathered;
    warning_channel_scope_c installed(channel);
    const std::string error = FatalErrorOf([&] {
      std::unique_ptr<mesh_c> mesh = Load(bytes);
      counts = std::to_string(mesh->CountPoints()) + " " + std::to_string(mesh->CountFaces()) +
               " " + std::to_string(mesh->CountMaterials());
    });
    if (warnings)
      *warnings = gathered;
    return error == "no error" ? counts : error;
  }

  memory_files_c files;
  headless_renderer_c renderer;
};

mesh_c::tri_mesh_c &TriMesh(mesh_c &mesh) {
  mesh_c::element_c *element = mesh.elements.Tail();
  EXPECT_NE(element->AsTriMesh(), nullptr);
  return *element->AsTriMesh();
}

TEST(LoadLwo2Header, AnswersForTheFormsOfLightWave6AndLater) {
  struct {
    const char *what;
    std::string bytes;
    bool accepted;
    bool lightwave; // by either loader
  } cases[] = {
      {"LWO2", "FORM" + Be32(4) + "LWO2", true, true},
      {"LWO3, refused by name when loaded", "FORM" + Be32(4) + "LWO3", true, true},
      {"LWOB, the other loader's", "FORM" + Be32(4) + "LWOB", false, true},
      {"not a form", "FORX" + Be32(4) + "LWO2", false, false},
      {"11 bytes", ("FORM" + Be32(4) + "LWO2").substr(0, 11), false, false},
  };
  memory_files_c files;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    files.files["object.lwo"] = c.bytes;
    ifsfile_c file("object.lwo");
    EXPECT_EQ(loadlwo2_c::check_header(file), c.accepted);
    EXPECT_EQ(IsLightWaveObject(file), c.lightwave);
  }
}

TEST_F(loadlwo2_f, GeometryOfEveryLayerJoinsOneMesh) {
  const std::vector<lwo_point_c> ell = {{0, 0, 0}, {0, 2, 0}, {1, 2, 0},
                                        {1, 1, 0}, {2, 1, 0}, {2, 0, 0}};
  const std::string triangle = PointsChunk({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  struct {
    const char *what;
    std::string bytes;
    const char *counts; // points faces materials, or the error
    const char *warnings;
  } cases[] = {
      {"a square is cut into two triangles", SkinObject(square, {{0, 1, 2, 3}}), "4 2 1", ""},
      {"a concave outline of six corners gives four triangles",
       SkinObject(ell, {{0, 1, 2, 3, 4, 5}}), "6 4 1", ""},
      {"each layer's faces count from its own points",
       Form(LayerChunk() + triangle + FacesChunk({{0, 1, 2}}) + LayerChunk(1) + triangle +
                FacesChunk({{2, 1, 0}}),
            "LWO2"),
       "6 2 1", ""},
      {"an index of four bytes", Form(triangle + FacesChunk({{0, 1, 0xFF000002}}), "LWO2"), "3 1 1",
       ""},
      {"the flag bits of a corner count are not corners",
       Form(triangle + Chunk("POLS", "FACE" + Be16(0xFC03) + Be16(0) + Be16(1) + Be16(2)), "LWO2"),
       "3 1 1", ""},
      {"a face of two points is a line, drawn by an element of its own",
       SkinObject(square, {{0, 1, 2}, {2, 3}}), "4 2 2", ""},
      {"single points, curves and patches are left out with one warning",
       Form(triangle + FacesChunk({{0}, {0, 1, 2}}) + FacesChunk({{0, 1, 2}}, "CURV") +
                FacesChunk({{0, 1, 2}}, "PTCH"),
            "LWO2"),
       "3 1 1", "*** K7R Warning [object.lwo]: Points, curves, patches and bones are not drawn!\n"},
      {"chunks and sub-chunks it does not read are stepped over",
       Form(Chunk("XTRA", "odd") + triangle + Chunk("BBOX", std::string(24, '\0')) +
                FacesChunk({{0, 1, 2}}) +
                Chunk("VMAP", "WGHT" + Be16(1) + Name("w") + Vx(0) + BeFloat(1)) +
                Lwo2SurfaceChunk("Skin", SubChunk("XTRA", "odd")),
            "LWO2"),
       "3 1 1", ""},
      {"a point past the layer's own", SkinObject(square, {{0, 1, 4}}),
       "K7R|object.lwo|Point does not exist!", ""},
      {"a point past the second layer's own, though the first has more",
       Form(LayerChunk() + PointsChunk(square) + LayerChunk(1) + triangle + FacesChunk({{0, 1, 3}}),
            "LWO2"),
       "K7R|object.lwo|Point does not exist!", ""},
      {"a polygon tag past the polygons",
       Form(TagsChunk({"Skin"}) + triangle + FacesChunk({{0, 1, 2}}) + SurfaceTagsChunk({{1, 0}}),
            "LWO2"),
       "K7R|object.lwo|Face does not exist!", ""},
      {"a polygon tag past the tags",
       Form(TagsChunk({"Skin"}) + triangle + FacesChunk({{0, 1, 2}}) + SurfaceTagsChunk({{0, 1}}),
            "LWO2"),
       "K7R|object.lwo|Material does not exist!", ""},
      {"texture coordinates of a point past the points",
       SkinObject(square, {{0, 1, 2}}, "", UvMapChunk("uv", {{4, 0, 0}})),
       "K7R|object.lwo|Point does not exist!", ""},
      {"texture coordinates of a corner of a polygon past the polygons",
       SkinObject(square, {{0, 1, 2}}, "", UvCornerChunk("uv", {{0, 1, 0, 0}})),
       "K7R|object.lwo|Face does not exist!", ""},
      {"no points", Form(TagsChunk({"Skin"}), "LWO2"), "K7R|object.lwo|List of points not found!",
       ""},
      {"no faces", Form(triangle + FacesChunk({{0, 1, 2}}, "CURV"), "LWO2"),
       "K7R|object.lwo|List of polygons not found!", ""},
      {"an LWO3 object", Form(triangle + FacesChunk({{0, 1, 2}}), "LWO3"),
       "K7R|object.lwo|LWO3 objects not supported!", ""},
      {"an image layer of a clip the file lacks",
       SkinObject(square, {{0, 1, 2}},
                  ImageBlock(SubChunk("PROJ", Be16(0)) + SubChunk("IMAG", Vx(7)))),
       "K7R|Skin|Index out of range!", ""},
      {"a front projection",
       SkinObject(square, {{0, 1, 2}},
                  ImageBlock(SubChunk("PROJ", Be16(4)) + SubChunk("IMAG", Vx(1)))),
       "K7R|Skin|Unsupported map type!", ""},
      {"a fourth axis",
       SkinObject(square, {{0, 1, 2}},
                  ImageBlock(SubChunk("AXIS", Be16(3)) + SubChunk("IMAG", Vx(1)))),
       "K7R|Skin|Invalid axis!", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string warnings;
    EXPECT_EQ(CountsOf(c.bytes, &warnings), c.counts);
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST_F(loadlwo2_f, SurfaceLevelsMakeTheMaterial) {
  const std::string levels = SubChunk("COLR", Float3(0.5f, 0.25f, 1.0f) + Vx(0)) +
                             Level("DIFF", 0.75f) + Level("SPEC", 0.5f) + Level("GLOS", 0.4f) +
                             Level("LUMI", 0.25f) + Level("TRAN", 0.125f) + Level("REFL", 0.0625f) +
                             SubChunk("SIDE", Be16(3)) + SubChunk("SMAN", BeFloat(1.0f));
  std::unique_ptr<mesh_c> mesh = Load(SkinObject(square, {{0, 1, 2}}, levels));
  const material_c &m = TriMesh(*mesh).material;
  EXPECT_STREQ(TriMesh(*mesh).GetName(), "Skin");
  EXPECT_EQ(m.color.x, 0.5f);
  EXPECT_EQ(m.color.y, 0.25f);
  EXPECT_EQ(m.color.z, 1.0f);
  EXPECT_EQ(m.diffusion, 0.75f);
  EXPECT_EQ(m.specularity, 0.5f);
  // 40 % is LightWave 5's exponent 64, of which the engine keeps an eighth.
  EXPECT_NEAR(m.glossiness, 8.0f, 1e-4f);
  EXPECT_EQ(m.luminosity, 0.25f);
  EXPECT_EQ(m.transparency, 0.125f);
  EXPECT_EQ(m.reflection, 0.0625f);
  EXPECT_EQ(m.flags, material_c::MATERIAL_DOUBLE_SIDED | material_c::MATERIAL_SMOOTHING);

  // Polygons without a tag, and those of a surface the file does not describe, are grey and
  // fully diffuse; each keeps its surface's name.
  const std::string triangle = PointsChunk({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  for (const auto &[bytes, name] :
       {std::pair{Form(triangle + FacesChunk({{0, 1, 2}}), "LWO2"), "Default"},
        std::pair{Form(TagsChunk({"Bare"}) + triangle + FacesChunk({{0, 1, 2}}) +
                           SurfaceTagsChunk({{0, 0}}),
                       "LWO2"),
                  "Bare"}}) {
    SCOPED_TRACE(name);
    std::unique_ptr<mesh_c> plain = Load(bytes);
    const material_c &grey = TriMesh(*plain).material;
    EXPECT_STREQ(TriMesh(*plain).GetName(), name);
    EXPECT_NEAR(grey.color.x, 200.0f / 255.0f, 1e-6f);
    EXPECT_EQ(grey.diffusion, 1.0f);
    EXPECT_EQ(grey.flags, 0);
  }
}

// Two squares folded along the edge x = 0 at a right angle: one in the plane z = 0, one in the
// plane x = 0, both facing -z or -x.
const std::vector<lwo_point_c> fold = {{0, -1, 0}, {0, 1, 0},  {1, 1, 0},
                                       {1, -1, 0}, {0, -1, 1}, {0, 1, 1}};
const std::vector<std::vector<uint32_t>> fold_faces = {{0, 1, 2, 3}, {4, 5, 1, 0}};

TEST_F(loadlwo2_f, TheSmoothingAngleSplitsPointsAtCreases) {
  const float h = std::sqrt(0.5f);
  struct {
    const char *what;
    std::string surface;
    int32_t points;
    vec3_c edge_normal; // of the first face's points on the fold
  } cases[] = {
      {"flat: one point a place, the normal of every face at it", "", 6, {-h, 0, -h}},
      {"a smaller angle: the fold's points split", SubChunk("SMAN", BeFloat(1.5f)), 8, {0, 0, -1}},
      {"a larger angle: smooth across the fold", SubChunk("SMAN", BeFloat(1.6f)), 6, {-h, 0, -h}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<mesh_c> mesh = Load(SkinObject(fold, fold_faces, c.surface));
    EXPECT_EQ(mesh->point_count, c.points);
    // A corner of the first face on the fold.
    const mesh_c::vertex_c *corner = TriMesh(*mesh).triangles[0].corners;
    while (corner->point->position.x != 0.0f)
      corner++;
    const vec3_c &normal = corner->point->normal;
    EXPECT_NEAR(normal.x, c.edge_normal.x, 1e-3f);
    EXPECT_NEAR(normal.y, c.edge_normal.y, 1e-3f);
    EXPECT_NEAR(normal.z, c.edge_normal.z, 1e-3f);
  }
}

TEST_F(loadlwo2_f, APointOfVeryManyFacesIsSmoothedOverAllOfThem) {
  // A cone of n faces around its apex, smoothed within a hundredth of a radian: every corner
  // keeps its own face's normal, so each face has its own apex and each base point is two,
  // until the apex has more faces than are compared pair by pair (256): then it is one point.
  for (const auto &[faces, points] : {std::pair{200, 600}, std::pair{300, 601}}) {
    SCOPED_TRACE(faces);
    std::vector<lwo_point_c> cone = {{0, 0, 1}};
    std::vector<std::vector<uint32_t>> fan;
    for (int i = 0; i < faces; i++) {
      const double angle = 6.283185307179586 * i / faces;
      cone.push_back({float(std::cos(angle)), float(std::sin(angle)), 0});
      fan.push_back({0, uint32_t(1 + (i + 1) % faces), uint32_t(1 + i)});
    }
    std::unique_ptr<mesh_c> mesh = Load(SkinObject(cone, fan, SubChunk("SMAN", BeFloat(0.01f))));
    EXPECT_EQ(mesh->point_count, points);
  }
}

TEST_F(loadlwo2_f, TextureCoordinatesComeFromTheNamedMapAndSplitPoints) {
  // Per point from "VMAP"; the second face gives its corner at point 1 its own from "VMAD". The
  // map of another name is not the surface's. LightWave's v runs up, the engine's down.
  const std::string maps =
      UvMapChunk("uv", {{0, 0, 0}, {1, 0, 1}, {2, 1, 1}, {3, 1, 0}, {4, 0.5f, 0}, {5, 0.5f, 1}}) +
      UvMapChunk("other", {{0, 0.25f, 0.25f}}) + UvCornerChunk("uv", {{1, 1, 0.75f, 0.5f}}) +
      Chunk("CLIP", Be32(1) + SubChunk("STIL", Name("skin.png")));
  const std::string block = ImageBlock(SubChunk("PROJ", Be16(5)) + SubChunk("IMAG", Vx(1)) +
                                       SubChunk("VMAP", Name("uv")));
  std::unique_ptr<mesh_c> mesh = Load(SkinObject(fold, fold_faces, block, maps));
  mesh_c::tri_mesh_c &tri = TriMesh(*mesh);
  EXPECT_NE(tri.material.color_map, nullptr);
  // A clip of an image sequence has no still: the surface keeps its colour.
  const std::string sequence = Chunk("CLIP", Be32(1) + SubChunk("ISEQ", Be16(0) + Name("s")));
  std::unique_ptr<mesh_c> unmapped = Load(SkinObject(fold, fold_faces, block, sequence));
  EXPECT_EQ(TriMesh(*unmapped).material.color_map, nullptr);
  EXPECT_EQ(mesh->point_count, 7); // point 1 twice
  // Triangles 0 and 1 are the first face's, 2 and 3 the second's; corners are told by place.
  const float uv[6][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0.5f, 0}};
  for (int t = 0; t < 4; t++)
    for (const mesh_c::vertex_c &corner : tri.triangles[t].corners) {
      size_t point = 0;
      const vec3_c &at = corner.point->position;
      while (fold[point].x != at.x || fold[point].y != at.y || fold[point].z != at.z)
        point++;
      SCOPED_TRACE(testing::Message() << "triangle " << t << ", point " << point);
      const bool own = t >= 2 && point == 1;
      EXPECT_EQ(corner.u, own ? 0.75f : uv[point][0]);
      EXPECT_EQ(corner.v, own ? 0.5f : uv[point][1]);
    }
}

TEST_F(loadlwo2_f, ProjectionsMapThroughTheTexturesCentreSizeAndRotation) {
  const std::string clip = Chunk("CLIP", Be32(3) + SubChunk("STIL", Name("skin.png")));
  const auto planar = [&](const std::string &tmap) {
    return SkinObject(square, {{0, 1, 2, 3}},
                      ImageBlock(SubChunk("TMAP", tmap) + SubChunk("PROJ", Be16(0)) +
                                 SubChunk("AXIS", Be16(2)) + SubChunk("IMAG", Vx(3))),
                      clip);
  };
  const std::string size = SubChunk("SIZE", Float3(2, 2, 2) + Vx(0));
  struct {
    const char *what;
    std::string tmap;
    float uv[4][2]; // of the square's corners (-1 -1), (-1 1), (1 1), (1 -1)
  } cases[] = {
      {"the size spans the image", size, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
      {"the centre moves it",
       size + SubChunk("CNTR", Float3(1, 0, 0) + Vx(0)),
       {{-0.5f, 1}, {-0.5f, 0}, {0.5f, 0}, {0.5f, 1}}},
      // A bank of 90 degrees turns the picture's right side up: the object's y is its u.
      {"the rotation turns it",
       size + SubChunk("ROTA", Float3(0, 0, 1.5707964f) + Vx(0)),
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<mesh_c> mesh = Load(planar(c.tmap));
    mesh_c::tri_mesh_c &tri = TriMesh(*mesh);
    ASSERT_EQ(tri.triangle_count, 2);
    for (int t = 0; t < 2; t++)
      for (const mesh_c::vertex_c &corner : tri.triangles[t].corners) {
        const vec3_c &at = corner.point->position;
        const int k = at.x < 0 ? (at.y < 0 ? 0 : 1) : (at.y > 0 ? 2 : 3);
        SCOPED_TRACE(k);
        EXPECT_NEAR(corner.u, c.uv[k][0], 1e-5f);
        EXPECT_NEAR(corner.v, c.uv[k][1], 1e-5f);
      }
  }
}

TEST_F(loadlwo2_f, EveryCutEndsTheLoadCleanly) {
  // Chunks of odd and even size, names with and without pads, indices of both lengths, and
  // sub-chunks of every reader, nested in blocks and texture maps.
  const std::vector<std::string> chunks = {
      TagsChunk({"Skin", "Lines"}),
      Chunk("XTRA", "odd"),
      LayerChunk(),
      PointsChunk({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}),
      UvMapChunk("uv", {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {0xFF000003, 1, 1}}),
      FacesChunk({{0, 1, 3, 2}, {0, 3}}),
      SurfaceTagsChunk({{0, 0}, {0xFF000001, 1}}),
      UvCornerChunk("uv", {{2, 0, 0.5f, 0.5f}}),
      Chunk("CLIP", Be32(1) + SubChunk("STIL", Name("skin.png"))),
      Lwo2SurfaceChunk("Skin", SubChunk("COLR", Float3(0.1f, 0.2f, 0.3f) + Vx(0)) +
                                   Level("DIFF", 0.5f) + SubChunk("SMAN", BeFloat(1.0f)) +
                                   ImageBlock(SubChunk("TMAP", SubChunk("SIZE", Float3(1, 1, 1))) +
                                              SubChunk("PROJ", Be16(5)) + SubChunk("IMAG", Vx(1)) +
                                              SubChunk("VMAP", Name("uv")))),
      Lwo2SurfaceChunk("Lines", Level("SPEC", 0.25f)),
  };
  std::string whole;
  for (const std::string &chunk : chunks)
    whole += chunk;
  ASSERT_EQ(CountsOf(Form(whole, "LWO2")), "6 3 2");

  const std::string end_of_file = "K7R|object.lwo|Unexpected end of file!";
  for (const form_cut_c &cut : FormCuts(chunks, "LWO2")) {
    SCOPED_TRACE(cut.what);
    EXPECT_EQ(CountsOf(cut.bytes), cut.reads_as.empty() ? end_of_file : CountsOf(cut.reads_as));
  }
}

} // namespace
