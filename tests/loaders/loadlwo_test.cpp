// The LightWave object loader on small objects written in the test: chunks and their bounds,
// polygons, surfaces and their maps, normals, and the split of points between surfaces.

#include "loaders/loadlwo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "render/headless_renderer.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"
#include "tests/support/png_bytes.h"

namespace {

const char *end_of_file = "K7R|object.lwo|Unexpected end of file!";

const std::vector<lwo_point_c> corner_points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

// One surface "Skin" over the points, with one triangle and a "SURF" of the sub-chunks.
std::string SkinTriangle(const std::string &sub_chunks,
                         const std::vector<lwo_point_c> &points = corner_points) {
  return Form(SurfaceNamesChunk({"Skin"}) + PointsChunk(points) + PolygonsChunk({{{0, 1, 2}, 1}}) +
              SurfaceChunk("Skin", sub_chunks));
}

std::string Float3(float x, float y, float z) { return BeFloat(x) + BeFloat(y) + BeFloat(z); }

std::string MaterialText(const material_c &material) {
  std::ostringstream out;
  material.Dump(out);
  return out.str();
}

class loadlwo_f : public ::testing::Test {
protected:
  loadlwo_f() {
    files.files["skin.png"] = PngBytes(4, 4, 3);
    files.files["alpha.png"] = PngBytes(4, 4, 1);
    files.files["env.png"] = PngBytes(8, 8, 3);
  }

  std::unique_ptr<mesh_c> Load(const std::string &bytes) {
    files.files["object.lwo"] = bytes;
    ifsfile_c file("object.lwo");
    return std::unique_ptr<mesh_c>(loadlwo_c::Load(file, &renderer));
  }

  std::string ErrorOf(const std::string &bytes) {
    return FatalErrorOf([&] { Load(bytes); });
  }

  // "points faces materials" of the loaded object, or its error.
  std::string CountsOf(const std::string &bytes) {
    std::string counts;
    std::string error = FatalErrorOf([&] {
      std::unique_ptr<mesh_c> mesh = Load(bytes);
      counts = std::to_string(mesh->CountPoints()) + " " + std::to_string(mesh->CountFaces()) +
               " " + std::to_string(mesh->CountMaterials());
    });
    return error == "no error" ? counts : error;
  }

  memory_files_c files;
  headless_renderer_c renderer;
};

// The triangle element of the only surface.
mesh_c::tri_mesh_c &TriMesh(mesh_c &mesh) {
  mesh_c::element_c *element = mesh.elements.Tail();
  EXPECT_NE(element->AsTriMesh(), nullptr);
  return *element->AsTriMesh();
}

TEST(LoadLwoHeader, NeedsTheFormAndItsType) {
  struct {
    const char *what;
    std::string bytes;
    bool accepted;
  } cases[] = {
      {"form of type LWOB", "FORM" + Be32(4) + "LWOB", true},
      {"the size is not looked at", "FORM" + Be32(999) + "LWOB", true},
      {"another form type", "FORM" + Be32(4) + "LWO2", false},
      {"not a form", "FORX" + Be32(4) + "LWOB", false},
      {"11 bytes", ("FORM" + Be32(4) + "LWOB").substr(0, 11), false},
      {"empty", "", false},
  };
  memory_files_c files;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    files.files["object.lwo"] = c.bytes;
    ifsfile_c file("object.lwo");
    EXPECT_EQ(loadlwo_c::check_header(file), c.accepted);
  }
}

TEST_F(loadlwo_f, PointsAreWholeRecordsOfThreeBigEndianFloats) {
  // 40 bytes: three points and a remainder of 4 bytes that is no point.
  std::string points = Float3(1.5f, -2, 3) + Float3(-4, 5.25f, 6) + Float3(7, 8, -9.5f) + Be32(7);
  std::unique_ptr<mesh_c> mesh = Load(
      Form(SurfaceNamesChunk({"Skin"}) + Chunk("PNTS", points) + PolygonsChunk({{{0, 1, 2}, 1}})));
  ASSERT_EQ(mesh->CountPoints(), 3);
  const float expected[3][3] = {{1.5f, -2, 3}, {-4, 5.25f, 6}, {7, 8, -9.5f}};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mesh->points[i].position.x, expected[i][0]);
    EXPECT_EQ(mesh->points[i].position.y, expected[i][1]);
    EXPECT_EQ(mesh->points[i].position.z, expected[i][2]);
  }
  EXPECT_STREQ(mesh->GetName(), "object.lwo");
}

TEST_F(loadlwo_f, PolygonsThatCannotBeDrawnEndTheLoad) {
  struct {
    const char *what;
    std::string polygons; // the data of "POLS"
    std::string expected;
  } cases[] = {
      {"a single point", PolygonData({{{0}, 1}}), "K7R|object.lwo|Free points not supported!"},
      {"no points", PolygonData({{{}, 1}}), "K7R|object.lwo|Polygons not supported!"},
      // The detail triangle is never stored: the quad is refused while counting.
      {"a quad after a detail triangle", PolygonData({{{0, 1, 2}, 0}, {{0, 1, 2, 3}, 1}}),
       "K7R|object.lwo|Polygons not supported!"},
      {"a detail triangle", PolygonData({{{0, 1, 2}, 0}}),
       "K7R|object.lwo|Detail polygons not supported!"},
      {"a surface past the list", PolygonData({{{0, 1, 2}, 2}}),
       "K7R|object.lwo|Material does not exist!"},
      {"a triangle point past the points", PolygonData({{{0, 1, 4}, 1}}),
       "K7R|object.lwo|Point does not exist!"},
      {"a line point past the points", PolygonData({{{9, 1}, 1}}),
       "K7R|object.lwo|Point does not exist!"},
      {"a triangle past its chunk", PolygonData({{{0, 1, 2}, 1}}).substr(0, 6), end_of_file},
      {"a byte after the last triangle", PolygonData({{{0, 1, 2}, 1}}) + '\0', end_of_file},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(Form(SurfaceNamesChunk({"Skin"}) + PointsChunk(corner_points) +
                           Chunk("POLS", c.polygons))),
              c.expected);
  }
}

TEST_F(loadlwo_f, ChunksThatDoNotHoldTogetherEndTheLoad) {
  const std::string names = SurfaceNamesChunk({"Skin"});
  const std::string points = PointsChunk(corner_points);
  const std::string triangle = PolygonsChunk({{{0, 1, 2}, 1}});
  const std::string object = names + points + triangle;
  auto surface = [&](const std::string &sub_chunks) {
    return Form(object + SurfaceChunk("Skin", sub_chunks));
  };
  const std::string color_texture =
      SubChunk("CTEX", Text("Planar Image Map")) + SubChunk("TFLG", Be16(2));
  auto without_end = [](const std::string &bytes, size_t n) {
    return bytes.substr(0, bytes.size() - n);
  };
  struct {
    const char *what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"no points", Form(names + triangle), "K7R|object.lwo|List of points not found!"},
      {"points shorter than a point", Form(names + Chunk("PNTS", std::string(11, 'p')) + triangle),
       "K7R|object.lwo|List of points not found!"},
      {"no polygons", Form(names + points), "K7R|object.lwo|List of polygons not found!"},
      {"polygons before the surface names", Form(points + triangle + names),
       "K7R|object.lwo|Material does not exist!"},
      {"later points that are fewer", Form(object + PointsChunk({{0, 0, 0}, {1, 0, 0}})),
       "K7R|object.lwo|Point does not exist!"},
      {"fewer than 8 bytes", Form(object).substr(0, 7), end_of_file},
      {"a form larger than the file", without_end(Form(object), 2), end_of_file},
      {"an odd form size without its pad",
       "FORM" + Be32(uint32_t(5 + object.size())) + "LWOB" + object + "x", end_of_file},
      {"the largest form size", "FORM" + Be32(0xFFFFFFFF) + "LWOB" + object, end_of_file},
      {"a chunk larger than the form", Form(object + "PNTS" + Be32(12) + std::string(8, '\0')),
       end_of_file},
      {"the largest chunk size", Form(object + "XTRA" + Be32(0xFFFFFFFF)), end_of_file},
      {"a surface name without its end", Form(Chunk("SRFS", "Skin") + points + triangle),
       end_of_file},
      {"a SURF name without its end", Form(object + Chunk("SURF", "Skin")), end_of_file},
      {"a SURF name whose pad is outside the chunk",
       Form(object + Chunk("SURF", std::string("Skin\0", 5))), end_of_file},
      {"a surface name whose pad is outside the chunk",
       Form(Chunk("SRFS", std::string("Skin\0", 5)) + points + triangle), end_of_file},
      {"a SURF of a surface not listed", Form(object + SurfaceChunk("Hair", "")),
       "K7R|Hair|Material does not exist!"},
      {"a sub-chunk larger than its SURF", surface("COLR" + Be16(4) + "ab"), end_of_file},
      {"an odd last sub-chunk without its pad", surface("RIMG" + Be16(3) + std::string("ab\0", 3)),
       end_of_file},
      {"a colour of two bytes", surface(SubChunk("COLR", "ab")), end_of_file},
      {"a float of two bytes", surface(SubChunk("VDIF", "ab")), end_of_file},
      {"a fraction of one byte", surface(SubChunk("SPEC", "a")), end_of_file},
      {"an image name without its end", surface(color_texture + SubChunk("TIMG", "skin.png")),
       end_of_file},
      {"a size of two floats", surface(color_texture + SubChunk("TSIZ", Float3(1, 1, 1).substr(8))),
       end_of_file},
      {"an unknown map type", surface(SubChunk("CTEX", Text("Planar Image"))),
       "K7R|Skin|Unsupported map type!"},
      {"a map type in lower case", surface(SubChunk("CTEX", Text("planar image map"))),
       "K7R|Skin|Unsupported map type!"},
      {"a colour texture without an axis",
       surface(SubChunk("CTEX", Text("Planar Image Map")) + SubChunk("TFLG", Be16(8))),
       "K7R|Skin|Invalid axis!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.bytes), c.expected);
  }
}

TEST_F(loadlwo_f, WhatIsNotReadIsSteppedOver) {
  const std::string names = SurfaceNamesChunk({"Skin"});
  const std::string points = PointsChunk(corner_points);
  const std::string triangle = PolygonsChunk({{{0, 1, 2}, 1}});
  const std::string object = names + points + triangle;
  struct {
    const char *what;
    std::string bytes;
    std::string expected; // points, faces, materials
  } cases[] = {
      {"unknown chunks of odd size", Form(Chunk("XTRA", "abc") + object + Chunk("BBOX", "12345")),
       "3 1 1"},
      {"fewer than 8 bytes after the last chunk", Form(object + std::string("SURF\0\0", 6)),
       "3 1 1"},
      {"bytes after the form", Form(object) + "trailing", "3 1 1"},
      {"a form size of 0 with no chunks", "FORM" + Be32(0) + "LWOB" + object,
       "K7R|object.lwo|List of points not found!"},
      {"unknown sub-chunks and fewer than 6 bytes after the last",
       Form(object +
            SurfaceChunk("Skin", SubChunk("XTRA", "odd") + SubChunk("SMAN", "abcd") + "TIMG")),
       "3 1 1"},
      {"a SURF found whatever the case", Form(object + SurfaceChunk("SKIN", "")), "3 1 1"},
      {"a later polygon chunk replaces the earlier",
       Form(object + PolygonsChunk({{{0, 1, 2}, 1}, {{1, 3, 2}, 1}, {{0, 3}, 1}})), "4 3 2"},
      {"a later point chunk replaces the earlier",
       Form(object + PointsChunk({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})), "3 1 1"},
      {"surfaces without polygons make no element",
       Form(SurfaceNamesChunk({"Skin", "Hair", "Eyes"}) + points + triangle), "3 1 1"},
      {"axis flags of a bump texture are not looked at",
       Form(object + SurfaceChunk("Skin", SubChunk("BTEX", Text("Planar Image Map")) +
                                              SubChunk("TFLG", Be16(8)))),
       "3 1 1"},
      {"strings of textures not used are not read",
       Form(object + SurfaceChunk("Skin", SubChunk("BTEX", "x") + SubChunk("TIMG", "x"))), "3 1 1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CountsOf(c.bytes), c.expected);
  }
}

TEST_F(loadlwo_f, EverySurfaceGetsItsOwnRangeOfPoints) {
  struct {
    const char *what;
    std::vector<std::string> names;
    std::vector<lwo_polygon_c> polygons;
    int32_t points;
    // Each element: its kind and name, and the file points of its range in order.
    std::vector<std::string> elements;
  } cases[] = {
      {"two surfaces sharing two points",
       {"A", "B"},
       {{{0, 1, 2}, 1}, {{1, 3, 2}, 2}},
       6,
       {"TRI-MESH A 0 1 2", "TRI-MESH B 1 3 2"}},
      {"one surface shares them",
       {"A"},
       {{{0, 1, 2}, 1}, {{1, 3, 2}, 1}},
       4,
       {"TRI-MESH A 0 1 2 3"}},
      {"surfaces in list order, not polygon order",
       {"A", "B"},
       {{{1, 3, 2}, 2}, {{0, 1, 2}, 1}},
       6,
       {"TRI-MESH A 0 1 2", "TRI-MESH B 1 3 2"}},
      {"lines first, then triangles of the same surface",
       {"A"},
       {{{3, 2, 1}, 1}, {{0, 1}, 1}},
       4,
       {"WIRE MESH A 0 1 3 2", "TRI-MESH A 0 1 3 2"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<mesh_c> mesh = Load(
        Form(SurfaceNamesChunk(c.names) + PointsChunk(corner_points) + PolygonsChunk(c.polygons)));
    EXPECT_EQ(mesh->CountPoints(), c.points);
    std::vector<std::string> elements;
    mesh_c::point_c *next = mesh->points.get(), *range = nullptr;
    for (mesh_c::element_c *element = mesh->elements.Head(); element; element = element->Next()) {
      std::string text =
          std::string(element->AsWireMesh() ? "WIRE MESH " : "TRI-MESH ") + element->GetName();
      for (int32_t i = 0; i < element->point_count; i++) {
        const vec3_c &p = element->first_point[i].position;
        for (size_t k = 0; k < corner_points.size(); k++)
          if (p.x == corner_points[k].x && p.y == corner_points[k].y)
            text += " " + std::to_string(k);
      }
      elements.push_back(text);
      // A wire element shares its surface's range with the triangles that follow it; the
      // ranges of surfaces follow each other.
      if (element->first_point != range) {
        EXPECT_EQ(element->first_point, next);
        range = element->first_point;
        next = range + element->point_count;
      }
      // Every corner lies in its element's range.
      auto in_range = [&](const mesh_c::vertex_c &corner) {
        return corner.point >= element->first_point &&
               corner.point < element->first_point + element->point_count;
      };
      if (mesh_c::tri_mesh_c *tri = element->AsTriMesh()) {
        for (int32_t i = 0; i < tri->triangle_count; i++)
          for (const mesh_c::vertex_c &corner : tri->triangles[i].corners)
            EXPECT_TRUE(in_range(corner));
      }
      if (mesh_c::wire_mesh_c *wire = element->AsWireMesh()) {
        for (int32_t i = 0; i < wire->line_count; i++)
          for (const mesh_c::vertex_c &corner : wire->lines[i].corners)
            EXPECT_TRUE(in_range(corner));
      }
    }
    EXPECT_EQ(elements, c.elements);
    EXPECT_EQ(next, mesh->points.get() + mesh->point_count) << "the ranges cover every point";
  }
}

TEST_F(loadlwo_f, SurfaceSubChunksMakeTheMaterial) {
  const std::string colr = SubChunk("COLR", std::string("\xff\x80\x40\x01", 4));
  struct {
    const char *what;
    const char *name;
    std::string sub_chunks; // of a "SURF" chunk; none at all when empty
    std::string expected;
  } cases[] = {
      {"a surface without SURF", "Skin", "", "Color: 0x000000\nDiffusion: 0\nSpecularity: 0\n"},
      {"Default without SURF is grey", "Default", "",
       "Color: 0xc8c8c8\nDiffusion: 1\nSpecularity: 0\n"},
      {"only Default exactly", "default", "", "Color: 0x000000\nDiffusion: 0\nSpecularity: 0\n"},
      {"Default with a colour", "Default", colr, "Color: 0xff8040\nDiffusion: 1\nSpecularity: 0\n"},
      {"FLAG luminous", "Skin", SubChunk("FLAG", Be16(0x0001)),
       "Color: 0x000000\nLuminosity: 1\nDiffusion: 0\nSpecularity: 0\n"},
      {"FLAG outline", "Skin", SubChunk("FLAG", Be16(0x0002)),
       "Double Sided\nOutline\nColor: 0x000000\nDiffusion: 0\nSpecularity: 0\n"
       "Line Thickness: 1\n"},
      {"FLAG smoothing, colour highlights, double-sided, additive and bits not used", "Skin",
       SubChunk("FLAG", Be16(0xFFFC)) + SubChunk("SPEC", Be16(0x0040)),
       "Double Sided\nSmoothing\nAdditive\nColor Highlights\nColor: 0x000000\nDiffusion: 0\n"
       "Specularity: 0.25\nGlossiness: 0\n"},
      {"a later FLAG replaces the flags", "Skin",
       SubChunk("FLAG", Be16(0x0104)) + SubChunk("FLAG", Be16(0x0200)),
       "Additive\nColor: 0x000000\nDiffusion: 0\nSpecularity: 0\n"},
      {"fractions of 256", "Skin",
       SubChunk("LUMI", Be16(0x0040)) + SubChunk("DIFF", Be16(0x0100)) +
           SubChunk("SPEC", Be16(0x0080)) + SubChunk("REFL", Be16(0x0020)) +
           SubChunk("TRAN", Be16(0x00C0)) + SubChunk("GLOS", Be16(20)),
       "Color: 0x000000\nLuminosity: 0.25\nDiffusion: 1\nSpecularity: 0.5\nGlossiness: 2.5\n"
       "Reflection: 0.125\nTransparency: 0.75\n"},
      {"floats after fractions win", "Skin",
       SubChunk("LUMI", Be16(0x0040)) + SubChunk("VLUM", BeFloat(0.1f)) +
           SubChunk("DIFF", Be16(0x0100)) + SubChunk("VDIF", BeFloat(0.2f)) +
           SubChunk("SPEC", Be16(0x0080)) + SubChunk("VSPC", BeFloat(0.3f)) +
           SubChunk("REFL", Be16(0x0020)) + SubChunk("VRFL", BeFloat(0.4f)) +
           SubChunk("TRAN", Be16(0x00C0)) + SubChunk("VTRN", BeFloat(0.6f)),
       "Color: 0x000000\nLuminosity: 0.1\nDiffusion: 0.2\nSpecularity: 0.3\nGlossiness: 0\n"
       "Reflection: 0.4\nTransparency: 0.6\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string surface = c.sub_chunks.empty() ? "" : SurfaceChunk(c.name, c.sub_chunks);
    std::unique_ptr<mesh_c> mesh =
        Load(Form(SurfaceNamesChunk({c.name}) + PointsChunk(corner_points) +
                  PolygonsChunk({{{0, 1, 2}, 1}}) + surface));
    EXPECT_EQ(MaterialText(TriMesh(*mesh).material), c.expected);
  }
}

TEST_F(loadlwo_f, ColorTextureSetsTheMapping) {
  auto texture = [](const char *type, uint16_t axis_flags) {
    return SubChunk("CTEX", Text(type)) + SubChunk("TFLG", Be16(axis_flags));
  };
  const std::string size = SubChunk("TSIZ", Float3(1, 2, 3)); // 1.01, 2.02, 3.03 once read
  const std::vector<lwo_point_c> planar_points = {{1.01f, 4.04f, 9.09f}, {0, 0, 0}, {1, 0, 0}};
  // x and y are 0 and y negative at every corner: the cylinder's angle is 0, so u is the wrap.
  const std::vector<lwo_point_c> seam_points = {{0, -1, 0}, {0, -2, 1}, {0, -1, 2}};
  struct {
    const char *what;
    std::string sub_chunks;
    std::vector<lwo_point_c> points;
    float u, v; // at the first point
  } cases[] = {
      // Planar on z: u = 0.5 + x / 1.01, v = 0.5 - y / 2.02.
      {"size 1 2 3 is stored as 1.01 2.02 3.03, axis z", texture("Planar Image Map", 0x4) + size,
       planar_points, 1.5f, -1.5f},
      // On y: v = 0.5 - z / 3.03; on x: u = 0.5 + z / 3.03.
      {"axis y", texture("Planar Image Map", 0x2) + size, planar_points, 1.5f, -2.5f},
      {"axis x", texture("Planar Image Map", 0x1) + size, planar_points, 3.5f, -1.5f},
      {"the first axis bit wins", texture("Planar Image Map", 0x6) + size, planar_points, 1.5f,
       -2.5f},
      {"the centre",
       texture("Planar Image Map", 0x4) + size + SubChunk("TCTR", Float3(1.01f, 0, 0)),
       planar_points, 0.5f, -1.5f},
      {"size and axis of other textures are not the colour's",
       texture("Planar Image Map", 0x4) + size + SubChunk("BTEX", Text("Planar Image Map")) +
           SubChunk("TFLG", Be16(0x1)) + SubChunk("TSIZ", Float3(9, 9, 9)) +
           SubChunk("TCTR", Float3(9, 9, 9)),
       planar_points, 1.5f, -1.5f},
      {"no colour texture, no coordinates", size + SubChunk("TFLG", Be16(0x4)), planar_points, 0,
       0},
      // Cylindrical on z: v = 0.5 - z / 1.01.
      {"the width wrap of any texture",
       texture("Cylindrical Image Map", 0x4) + SubChunk("TSIZ", Float3(1, 1, 1)) +
           SubChunk("DTEX", Text("x")) + SubChunk("TFP0", BeFloat(2.0f)),
       seam_points, 2.0f, 0.5f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Smoothing keeps the corners in file order.
    std::unique_ptr<mesh_c> mesh =
        Load(SkinTriangle(SubChunk("FLAG", Be16(0x4)) + c.sub_chunks, c.points));
    const mesh_c::vertex_c &corner = TriMesh(*mesh).triangles[0].corners[0];
    ASSERT_EQ(corner.point->position.x, c.points[0].x);
    EXPECT_FLOAT_EQ(corner.u, c.u);
    EXPECT_FLOAT_EQ(corner.v, c.v);
  }
}

TEST_F(loadlwo_f, ImageNamesBecomeMaps) {
  const std::string color_texture =
      SubChunk("CTEX", Text("Planar Image Map")) + SubChunk("TFLG", Be16(0x22));
  const std::string color_image = color_texture + SubChunk("TIMG", Text("skin.png"));
  const std::string alpha_image =
      SubChunk("TTEX", Text("Planar Image Map")) + SubChunk("TIMG", Text("alpha.png"));
  const std::string specular = SubChunk("FLAG", Be16(0x4)) + SubChunk("SPEC", Be16(0x80));
  const std::string reflection = SubChunk("REFL", Be16(0x80)) + SubChunk("RIMG", Text("env.png"));
  const uint8_t all = renderer_c::QUALITY_MIPMAPPING | renderer_c::QUALITY_FILTERING |
                      renderer_c::QUALITY_SPECULAR_MAPS;
  struct {
    const char *what;
    std::string sub_chunks;
    uint8_t quality;
    const char *maps; // colour map (A when it has alpha), specular map, reflection map
    float transparency;
  } cases[] = {
      {"a colour image", color_image, all, "C--", 0},
      {"a colour image of (none)", color_texture + SubChunk("TIMG", Text("(none)")), all, "---", 0},
      {"a transparency image replaces the level",
       SubChunk("VTRN", BeFloat(0.5f)) + color_image + alpha_image, all, "A--", 0},
      {"a transparency image alone", SubChunk("VTRN", BeFloat(0.5f)) + alpha_image, all, "---", 0},
      {"a transparency image of (none)",
       SubChunk("VTRN", BeFloat(0.5f)) + SubChunk("TTEX", Text("x")) +
           SubChunk("TIMG", Text("(none)")),
       all, "---", 0.5f},
      {"images of ignored textures",
       SubChunk("TIMG", Text("skin.png")) + SubChunk("DTEX", Text("x")) +
           SubChunk("TIMG", Text("skin.png")) + SubChunk("BTEX", Text("x")) +
           SubChunk("TIMG", Text("skin.png")),
       all, "---", 0},
      {"smooth and specular", specular, all, "-S-", 0},
      {"specular maps off", specular, all & ~renderer_c::QUALITY_SPECULAR_MAPS, "---", 0},
      {"not smooth", SubChunk("SPEC", Be16(0x80)), all, "---", 0},
      {"not specular", SubChunk("FLAG", Be16(0x4)), all, "---", 0},
      {"a reflection image", reflection, all, "--R", 0},
      {"reflection mode 2", reflection + SubChunk("RFLT", Be16(2)), all, "--R", 0},
      {"reflection mode 1", reflection + SubChunk("RFLT", Be16(1)), all, "---", 0},
      {"no reflection level", SubChunk("RIMG", Text("env.png")), all, "---", 0},
      {"a reflection image of (none)",
       SubChunk("REFL", Be16(0x80)) + SubChunk("RIMG", Text("(none)")), all, "---", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    renderer.quality_flags = c.quality;
    std::unique_ptr<mesh_c> mesh = Load(SkinTriangle(c.sub_chunks));
    const material_c &material = TriMesh(*mesh).material;
    std::string maps = material.color_map ? material.color_map->HasAlpha() ? "A" : "C" : "-";
    maps += material.specular_map ? "S" : "-";
    maps += material.reflection_map ? "R" : "-";
    EXPECT_EQ(maps, c.maps);
    EXPECT_EQ(material.transparency, c.transparency);
  }
}

TEST_F(loadlwo_f, WireElementsDrawTheirSurfacePlain) {
  std::unique_ptr<mesh_c> mesh = Load(Form(
      SurfaceNamesChunk({"Skin"}) + PointsChunk(corner_points) +
      PolygonsChunk({{{0, 1, 2}, 1}, {{0, 1}, 1}}) +
      SurfaceChunk("Skin", SubChunk("FLAG", Be16(0x0006)) + SubChunk("SPEC", Be16(0x80)) +
                               SubChunk("VRFL", BeFloat(0.5f)) + SubChunk("RIMG", Text("env.png")) +
                               SubChunk("CTEX", Text("Planar Image Map")) +
                               SubChunk("TFLG", Be16(0x2)) + SubChunk("TIMG", Text("skin.png")) +
                               SubChunk("BTEX", Text("Planar Image Map")) +
                               SubChunk("TAMP", BeFloat(0.75f)))));
  ASSERT_EQ(mesh->CountMaterials(), 2);
  mesh_c::wire_mesh_c *wire = mesh->elements.Head()->AsWireMesh();
  mesh_c::tri_mesh_c *tri = mesh->elements.Tail()->AsTriMesh();
  ASSERT_TRUE(wire && tri);
  EXPECT_EQ(MaterialText(wire->material),
            "Double Sided\nSmoothing\nColor: 0x000000\nDiffusion: 0\nSpecularity: 0.5\n"
            "Glossiness: 0\n");
  EXPECT_FALSE(wire->material.specular_map || wire->material.bump_map);
  EXPECT_EQ(wire->material.bump_amplitude, 0.0f);
  EXPECT_EQ(MaterialText(tri->material), "Double Sided\nOutline\nSmoothing\nColor Map\n"
                                         "Diffusion: 0\nSpecularity: 0.5\nGlossiness: 0\n"
                                         "Reflection: 0.5\nReflection Map\nLine Thickness: 1\n");
  EXPECT_TRUE(tri->material.specular_map);
  EXPECT_EQ(tri->material.bump_amplitude, 0.75f);
  // The loader's own material is gone: the triangles hold the only references.
  EXPECT_EQ(renderer.GetReferenceCount(tri->material.color_map->GetTexture()), 1);
  EXPECT_EQ(renderer.GetReferenceCount(tri->material.reflection_map->GetTexture()), 1);
  EXPECT_EQ(renderer.GetReferenceCount(tri->material.specular_map->GetTexture()), 1);
}

TEST_F(loadlwo_f, NormalsOfFacesLinesAndPoints) {
  // Two triangles folded along the y axis, and a line of a second surface.
  const std::vector<lwo_point_c> points = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {2, 2, 0}};
  std::unique_ptr<mesh_c> mesh =
      Load(Form(SurfaceNamesChunk({"Folded", "Wire"}) + PointsChunk(points) +
                PolygonsChunk({{{0, 1, 2}, 1}, {{0, 3, 1}, 1}, {{4, 2}, 2}}) +
                SurfaceChunk("Folded", SubChunk("FLAG", Be16(0x4)))));
  ASSERT_EQ(mesh->CountMaterials(), 2);
  mesh_c::tri_mesh_c *tri = mesh->elements.Head()->AsTriMesh();
  mesh_c::wire_mesh_c *wire = mesh->elements.Tail()->AsWireMesh();
  ASSERT_TRUE(tri && wire);
  const float r = 0.70710678f;
  auto expect_vector = [](const vec3_c &v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
  };
  // (p1 - p0) x (p2 - p0) in file order: (0,1,0) x (1,0,0) = (0,0,-1); (0,0,1) x (0,1,0) = -x.
  expect_vector(tri->triangles[0].normal, 0, 0, -1);
  expect_vector(tri->triangles[1].normal, -1, 0, 0);
  // Lines point away from the origin through their midpoint.
  expect_vector(wire->lines[0].normal, 0.83205029f, 0.5547002f, 0);
  // Since the object has lines, every point starts from its own direction, and the faces are
  // added to it: the shared origin has no direction and gets the two faces' mean.
  struct {
    float x, y, z; // the point
    float nx, ny, nz;
  } cases[] = {
      {0, 0, 0, -r, 0, -r}, {0, 1, 0, -0.57735027f, 0.57735027f, -0.57735027f},
      {1, 0, 0, r, 0, -r},  {0, 0, 1, -r, 0, r},
      {2, 2, 0, r, r, 0}, // used by the line only
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
    int found = 0;
    for (int32_t i = 0; i < mesh->point_count; i++) {
      const mesh_c::point_c &point = mesh->points[i];
      if (point.position.x == c.x && point.position.y == c.y && point.position.z == c.z) {
        expect_vector(point.normal, c.nx, c.ny, c.nz);
        found++;
      }
    }
    EXPECT_GE(found, 1);
  }
}

TEST_F(loadlwo_f, EveryCutEndsTheLoadCleanly) {
  // Chunks of odd and even size, names with and without pads, sub-chunks of every reader.
  const std::vector<std::string> chunks = {
      SurfaceNamesChunk({"Skin", "Lines"}),
      Chunk("XTRA", "odd"),
      PointsChunk(corner_points),
      PolygonsChunk({{{0, 1, 2}, 1}, {{1, 3, 2}, 1}, {{0, 3}, 2}}),
      SurfaceChunk("Skin", SubChunk("COLR", std::string("\x10\x20\x30\0", 4)) +
                               SubChunk("FLAG", Be16(0x4)) + SubChunk("VDIF", BeFloat(0.5f)) +
                               SubChunk("CTEX", Text("Planar Image Map")) +
                               SubChunk("TFLG", Be16(0x2)) + SubChunk("TSIZ", Float3(1, 1, 1)) +
                               SubChunk("TIMG", Text("skin.png"))),
      SurfaceChunk("Lines", SubChunk("SPEC", Be16(0x40))),
  };
  std::string whole;
  for (const std::string &chunk : chunks)
    whole += chunk;
  ASSERT_EQ(CountsOf(Form(whole)), "6 3 2");
  for (const form_cut_c &cut : FormCuts(chunks, "LWOB")) {
    SCOPED_TRACE(cut.what);
    EXPECT_EQ(CountsOf(cut.bytes), cut.reads_as.empty() ? end_of_file : CountsOf(cut.reads_as));
  }
}

} // namespace
