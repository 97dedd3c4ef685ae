// The 3D Studio loader on small chunk trees written in the test: the header and versions, the
// axis swap and winding, materials with their maps, the split of points between materials,
// texture coordinates, lights with their flares, and files that do not hold together.

#include "loaders/load3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "loaders/open_item.h"
#include "scene/flare.h"
#include "scene/scene.h"
#include "tests/loaders/studio_bytes.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"
#include "tests/support/png_bytes.h"
#include "tests/support/texture_request_renderer.h"

namespace {

// The message the loader stops with whenever a read would run past the end of a chunk or of the
// file. Its middle field is the name Load stores the bytes under, so every such case below
// compares against this one string.
const char *end_of_file = "K7R|scene.3ds|Unexpected end of file!";
// Single precision, as the loader's angles are floats compared with EXPECT_FLOAT_EQ or a tolerance
// of 1e-6.
const float pi = 3.14159265f;

// The file's points (1, 2, 3), (2, 2, 3), (1, 3, 3): a triangle at height 3, counter-clockwise
// seen from above, as 3D Studio turns the faces that look up.
const std::vector<point3ds_c> tri_points = {{1, 2, 3}, {2, 2, 3}, {1, 3, 3}};

// One object "Tri" of the triangle (0, 1, 2), with the mesh's further children.
chunk3ds_c Triangle(std::vector<chunk3ds_c> more = {}, uint16_t flags = 0,
                    std::vector<chunk3ds_c> groups = {}) {
  // Inserting at the front twice, faces first, leaves the order points, faces, then the caller's
  // chunks. Extra chunks such as texture coordinates or a second point list therefore always come
  // after the faces, which the case of a replaced point list relies on.
  more.insert(more.begin(), Faces({{0, 1, 2, flags}}, groups));
  more.insert(more.begin(), Points(tri_points));
  return NamedObject("Tri", {TriangleMesh(more)});
}

// The material "Skin" of the children, and the triangle drawn with it.
std::vector<chunk3ds_c> SkinTriangle(std::vector<chunk3ds_c> children,
                                     std::vector<chunk3ds_c> mesh = {}) {
  // The material goes before the triangle because a group naming a material not yet read ends the
  // load with "Material does not exist!".
  return {Material("Skin", children), Triangle(mesh, 0, {MaterialGroup("Skin", {0})})};
}

// The material as its Dump text, so a whole material is compared as one string and a mismatch
// shows every setting at once.
std::string MaterialText(const material_c &material) {
  std::ostringstream out;
  material.Dump(out);
  return out.str();
}

// Each case loads from in-memory files through a renderer that records the textures and flares
// asked of it. Both live as long as the fixture, so a case that loads more than once and checks
// what the renderer holds must clear it first.
class load3ds_f : public ::testing::Test {
protected:
  load3ds_f() {
    // The pictures that the map chunks below name, made in memory so the loader's reads find them.
    files.files["skin.png"] = PngBytes(4, 4, 3);
    files.files["mask.png"] = PngBytes(4, 4, 1);
    files.files["env.png"] = PngBytes(8, 8, 3);
  }

  // The scene of the file, loaded as a scene command file's IncludeScene loads it.
  std::unique_ptr<scene_c> Load(const std::string &bytes, renderer_c *with) {
    // The bytes always go under "scene.3ds", the name the expected messages carry; a second Load
    // in one case overwrites the first file.
    files.files["scene.3ds"] = bytes;
    std::unique_ptr<scene_c> scene(new scene_c("scene.3ds"));
    // with may be null, which some cases use to load without a renderer: the scene then gets no
    // maps and no flares.
    LoadInto(scene.get(), "scene.3ds", with);
    return scene;
  }
  std::unique_ptr<scene_c> Load(const chunk3ds_c &file) { return Load(file.Bytes(), &renderer); }

  std::string ErrorOf(const std::string &bytes) {
    // FatalErrorOf returns the text of the fatal error the load raised, or "no error" when it
    // finished. The scene is thrown away, so only the message is checked.
    return FatalErrorOf([&] { Load(bytes, &renderer); });
  }

  // The only mesh of the scene.
  static mesh_c &MeshOf(scene_c &scene) {
    // The first object must be a mesh; dynamic_cast gives null for any other kind, such as a
    // flare, which EXPECT_NE then reports.
    mesh_c *mesh = dynamic_cast<mesh_c *>(scene.objects.Head());
    EXPECT_NE(mesh, nullptr);
    return *mesh;
  }
  static mesh_c::tri_mesh_c &ElementOf(scene_c &scene) {
    // The mesh's first element, which in the one-material cases is its only one.
    return *MeshOf(scene).elements.Head()->AsTriMesh();
  }

  // Holds file bytes by name: Load writes into it and the loader reads from it.
  memory_files_c files;
  // Records each texture request as text and each flare's parameters; one case also changes its
  // quality flags.
  texture_request_renderer_c renderer;
};

// check_header accepts only when the first two bytes are "MM" and six bytes exist. The 32-bit
// length after them is not compared with the file size, so 999 passes while five bytes fail.
TEST(Load3dsHeader, NeedsTheMainChunkAndSixBytes) {
  struct {
    const char *what;
    std::string bytes;
    bool accepted;
  } cases[] = {
      {"the main chunk's header", "MM" + Le32(6), true},
      {"the length is not looked at", "MM" + Le32(999), true},
      {"five bytes", ("MM" + Le32(6)).substr(0, 5), false},
      {"another first chunk", "M=" + Le32(6), false},
      {"empty", "", false},
  };
  memory_files_c files;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Every case rewrites the same name, so each ifsfile_c opened after it sees only that case's
    // bytes.
    files.files["scene.3ds"] = c.bytes;
    ifsfile_c file("scene.3ds");
    EXPECT_EQ(load3ds_c::check_header(file), c.accepted);
  }
}

// StudioFile's last two arguments set the file version and the mesh version; a value above or
// below 3 in either is refused with the same message.
TEST_F(load3ds_f, BothVersionsMustBeThree) {
  struct {
    uint32_t version, mesh_version;
    std::string expected;
  } cases[] = {
      {3, 3, "no error"},
      {4, 3, "K7R|scene.3ds|Invalid file version!"},
      {3, 4, "K7R|scene.3ds|Invalid file version!"},
      {2, 3, "K7R|scene.3ds|Invalid file version!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.mesh_version));
    EXPECT_EQ(ErrorOf(StudioFile({Triangle()}, c.version, c.mesh_version).Bytes()), c.expected);
  }
}

TEST_F(load3ds_f, YAndZAreExchangedAndCornersReversed) {
  std::unique_ptr<scene_c> scene = Load(StudioFile({Triangle()}));
  ASSERT_EQ(scene->objects.Count(), 1);
  mesh_c &mesh = MeshOf(*scene);
  EXPECT_STREQ(mesh.GetName(), "Tri");
  ASSERT_EQ(mesh.CountPoints(), 3);
  ASSERT_EQ(mesh.CountFaces(), 1);
  // The face (0, 1, 2) has the corners (2, 1, 0); the point (1, 2, 3) is (1, 3, 2).
  const mesh_c::triangle_c &triangle = ElementOf(*scene).triangles[0];
  // Traced: the file's (x, y, z) becomes (x, z, y), so points 0, 1, 2 become (1, 3, 2), (2, 3, 2),
  // (1, 3, 3), and corners 0, 1, 2 take file points 2, 1, 0. Exchanging two axes mirrors the
  // triangle, and reversing the corners undoes the mirror's flip of the winding.
  const float expected[3][3] = {{1, 3, 3}, {2, 3, 2}, {1, 3, 2}};
  for (int c = 0; c < 3; c++) {
    SCOPED_TRACE(c);
    // A corner holds a pointer into the mesh's point array, not a copy of the position.
    const vec3_c &p = triangle.corners[c].point->position;
    EXPECT_EQ(p.x, expected[c][0]);
    EXPECT_EQ(p.y, expected[c][1]);
    EXPECT_EQ(p.z, expected[c][2]);
    // The face that 3D Studio turns up still looks up: its normal and its points'.
    const vec3_c &n = triangle.corners[c].point->normal;
    EXPECT_NEAR(n.x, 0, 1e-6);
    EXPECT_NEAR(n.y, 1, 1e-3);
    EXPECT_NEAR(n.z, 0, 1e-6);
  }
  EXPECT_NEAR(triangle.normal.y, 1, 1e-3);
  // All three points have engine y 3, the file's z, so the scene's lowest y is 3.
  EXPECT_EQ(scene->GetMinCorner().y, 3);
}

TEST_F(load3ds_f, FacesWithoutAMaterialAreDefault) {
  // 3D Studio's own grey, shiny and smoothed; a material of the file named so is used instead.
  struct {
    const char *what;
    std::vector<chunk3ds_c> editor;
    std::string expected;
  } cases[] = {
      {"made by the loader",
       {Triangle()},
       "TRI-MESH MATERIAL \"Default\"\nSmoothing\nColor: 0xb2b2b2\nDiffusion: 1\n"
       "Specularity: 0.71\nGlossiness: 10\nPoints: 3\nTriangles: 1\n"},
      {"the file's own, in any case",
       {Material("DEFAULT", {Rgb(0xA020, 255, 0, 0)}), Triangle()},
       "TRI-MESH MATERIAL \"DEFAULT\"\nColor: 0xff0000\nDiffusion: 1\nSpecularity: 0\n"
       "Points: 3\nTriangles: 1\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The loader builds its default material when no face has a group. A file material named
    // "DEFAULT" is matched whatever its case and used in its place, without the default's
    // smoothing or shine.
    std::unique_ptr<scene_c> scene = Load(StudioFile(c.editor));
    std::ostringstream out;
    ElementOf(*scene).Dump(out);
    EXPECT_EQ(out.str(), c.expected);
  }
  std::unique_ptr<scene_c> scene = Load(StudioFile({Triangle()}));
  const material_c &grey = ElementOf(*scene).material;
  // Compared exactly: the grey's channel must be the float 178 / 255, the b2 of the dump's
  // 0xb2b2b2.
  EXPECT_EQ(grey.color.x, 178.0f / 255.0f);
  EXPECT_EQ(grey.specularity, 0.71f);
  EXPECT_EQ(grey.glossiness, 10.0f);
}

TEST_F(load3ds_f, EachMaterialHasItsOwnPointsInListOrder) {
  // Four points, three faces: one of "Blue", one of "Red", one of none; every pair of faces
  // shares an edge.
  const chunk3ds_c object = NamedObject(
      "Quad", {TriangleMesh({Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                             Faces({{0, 1, 2, 0}, {0, 2, 3, 0}, {1, 2, 3, 0}},
                                   {MaterialGroup("Blue", {0}), MaterialGroup("red", {1})})})});
  // Traced: face 0 (points 0, 1, 2) goes to Blue, face 1 (0, 2, 3) to "red", which finds Red
  // whatever its case, and face 2 (1, 2, 3) to the default. Each element gets its own copy of
  // every point its faces use, so shared points repeat: 3 + 3 + 3 = 9.
  std::unique_ptr<scene_c> scene =
      Load(StudioFile({Material("Red", {}), Material("Blue", {}), object}));
  mesh_c &mesh = MeshOf(*scene);
  EXPECT_EQ(mesh.CountPoints(), 9);
  // Elements follow the file's material list, Red before Blue though Blue's group comes first, and
  // the default element comes last.
  const char *names[] = {"Red", "Blue", "Default"};
  int k = 0;
  for (mesh_c::element_c *element = mesh.elements.Head(); element; element = element->Next()) {
    SCOPED_TRACE(k);
    ASSERT_LT(k, 3);
    EXPECT_STREQ(element->GetName(), names[k]);
    // Element k's points are the block starting 3k into the mesh's point array, so the blocks are
    // contiguous and in element order.
    EXPECT_EQ(element->first_point, mesh.points.get() + 3 * k);
    EXPECT_EQ(element->point_count, 3);
    const mesh_c::triangle_c &triangle = element->AsTriMesh()->triangles[0];
    for (const mesh_c::vertex_c &corner : triangle.corners) {
      // Every corner must point into its own element's block, never into a copy made for another
      // material.
      EXPECT_GE(corner.point, element->first_point);
      EXPECT_LT(corner.point, element->first_point + 3);
    }
    k++;
  }
  EXPECT_EQ(k, 3);
}

TEST_F(load3ds_f, EachMeshStartsAfresh) {
  // The loader reuses its buffers from mesh to mesh: the second mesh, which has neither texture
  // coordinates nor groups, must not inherit the first one's.
  std::unique_ptr<scene_c> scene =
      Load(StudioFile({Material("Skin", {}),
                       Triangle({TextureCoordinates({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}})}, 0,
                                {MaterialGroup("Skin", {0})}),
                       Triangle()}));
  // The second triangle has no coordinates, so its corners get (0, 0), which the v flip turns into
  // (0, 1). A leftover of the first mesh's (0.5, 0.5) would show here, and a leftover group would
  // show as the name "Skin".
  const char *names[] = {"Skin", "Default"};
  int k = 0;
  // k advances in the loop header, so its value after the loop is the number of objects seen.
  for (object_c *object = scene->objects.Head(); object; object = object->Next(), k++) {
    SCOPED_TRACE(k);
    ASSERT_LT(k, 2);
    // A dynamic_cast to a reference throws std::bad_cast if the object is not a mesh, so a stray
    // light or flare ends the test.
    mesh_c &mesh = dynamic_cast<mesh_c &>(*object);
    ASSERT_EQ(mesh.elements.Count(), 1);
    const mesh_c::tri_mesh_c &element = *mesh.elements.Head()->AsTriMesh();
    EXPECT_STREQ(element.GetName(), names[k]);
    for (const mesh_c::vertex_c &corner : element.triangles[0].corners) {
      EXPECT_EQ(corner.u, k == 0 ? 0.5f : 0.0f);
      EXPECT_EQ(corner.v, k == 0 ? 0.5f : 1.0f);
    }
  }
  EXPECT_EQ(k, 2);
}

TEST_F(load3ds_f, TextureCoordinatesWrapAndAreMapped) {
  // The corners in their stored order (file points 2, 1, 0) and their u before and after.
  struct {
    const char *what;
    uint16_t flags;
    std::vector<uv3ds_c> coordinates; // of file points 0, 1, 2
    float u[3], v[3];
  } cases[] = {
      // 0.05 - 0.95 = -0.9: the second corner goes one turn up; the other pairs are close.
      {"u wraps up",
       8,
       {{0.95f, 0.25f}, {0.05f, 0.5f}, {0.95f, 0.75f}},
       {0.95f, 1.05f, 0.95f},
       {0.25f, 0.5f, 0.75f}},
      {"u wraps down", 8, {{0.05f, 0}, {0.95f, 0}, {0.05f, 0}}, {0.05f, -0.05f, 0.05f}, {1, 1, 1}},
      {"no wrap flag", 0, {{0.95f, 0}, {0.05f, 0}, {0.95f, 0}}, {0.95f, 0.05f, 0.95f}, {1, 1, 1}},
      {"the v wrap flag is not used",
       16,
       {{0.95f, 0}, {0.05f, 0}, {0.95f, 0}},
       {0.95f, 0.05f, 0.95f},
       {1, 1, 1}},
      // Point 2 has no coordinates: (0, 0), which the transform turns into (0, 1).
      {"fewer coordinates than points",
       0,
       {{0.5f, 0.5f}, {0.25f, 0.75f}},
       {0, 0.25f, 0.5f},
       {1, 0.25f, 0.5f}},
  };
  // Flag 8 on the face turns on the u wrap: where a corner's u is nearly a whole unit from its
  // neighbours', it is moved by one unit toward them. In "u wraps down" the corners read 0.05,
  // 0.95, 0.05, so the middle one becomes -0.05. v is always 1 minus the file's v.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Triangle gives the flags to its one face and puts the coordinates after the faces.
    std::unique_ptr<scene_c> scene =
        Load(StudioFile({Triangle({TextureCoordinates(c.coordinates)}, c.flags)}));
    const mesh_c::triangle_c &triangle = ElementOf(*scene).triangles[0];
    for (int k = 0; k < 3; k++) {
      EXPECT_FLOAT_EQ(triangle.corners[k].u, c.u[k]) << k;
      EXPECT_FLOAT_EQ(triangle.corners[k].v, c.v[k]) << k;
    }
  }

  // The map's scale and offset work about the picture's centre: u' = (u - 0.5 - 0.25) / 2 + 0.5,
  // v' = 1 - ((v - 0.5 - 0.5) / 4 + 0.5).
  std::unique_ptr<scene_c> scene =
      Load(StudioFile(SkinTriangle({Map(0xA200, "skin.png", 100,
                                        {{0xA354, LeFloat(2), {}},
                                         {0xA356, LeFloat(4), {}},
                                         {0xA358, LeFloat(0.25f), {}},
                                         {0xA35A, LeFloat(0.5f), {}}}),
                                    {0xA100, Le16(3), {}}},
                                   {TextureCoordinates({{0.75f, 1}, {0.25f, 0}, {1.75f, 3}})})));
  // Traced for corner 0, file point 2 at (1.75, 3): u' = (1.75 - 0.75) / 2 + 0.5 = 1 and v' = 1 -
  // ((3 - 1) / 4 + 0.5) = 0. File point 1 at (0.25, 0) gives 0.25 and 0.75, and file point 0 at
  // (0.75, 1) gives 0.5 and 0.5.
  const mesh_c::triangle_c &triangle = ElementOf(*scene).triangles[0];
  const float u[3] = {1, 0.25f, 0.5f}, v[3] = {0, 0.75f, 0.5f};
  for (int k = 0; k < 3; k++) {
    EXPECT_FLOAT_EQ(triangle.corners[k].u, u[k]) << k;
    EXPECT_FLOAT_EQ(triangle.corners[k].v, v[k]) << k;
  }
}

TEST_F(load3ds_f, MaterialChunksSetTheMaterial) {
  const chunk3ds_c specular_white = Rgb(0xA030, 255, 255, 255);
  const chunk3ds_c color_map = Map(0xA200, "skin.png", 100);
  struct {
    const char *what;
    std::vector<chunk3ds_c> children;
    std::string expected;
  } cases[] = {
      {"nothing", {}, "Color: 0x000000\nDiffusion: 0\nSpecularity: 0\n"},
      {"a colour", {Rgb(0xA020, 255, 128, 0)}, "Color: 0xff8000\nDiffusion: 1\nSpecularity: 0\n"},
      {"a gamma colour after a linear one",
       {{0xA020, "", {ColorBytes(0, 0, 255, 0x0012), ColorBytes(255, 0, 0)}}},
       "Color: 0xff0000\nDiffusion: 1\nSpecularity: 0\n"},
      {"a gamma colour before a linear one",
       {{0xA020, "", {ColorBytes(255, 0, 0), ColorBytes(0, 0, 255, 0x0012)}}},
       "Color: 0xff0000\nDiffusion: 1\nSpecularity: 0\n"},
      {"a linear colour alone",
       {{0xA020, "", {ColorBytes(0, 0, 255, 0x0012)}}},
       "Color: 0x0000ff\nDiffusion: 1\nSpecularity: 0\n"},
      // Without a colour map the highlight is the specular colour's brightness times the
      // strength: 0.30 x 1.0 x 0.5 for pure red.
      {"a red highlight",
       {Rgb(0xA030, 255, 0, 0), Percentage(0xA041, 50), Percentage(0xA040, 25)},
       "Color: 0x000000\nDiffusion: 0\nSpecularity: 0.15\nGlossiness: 5\n"},
      {"a white highlight",
       {specular_white, Percentage(0xA041, 80)},
       "Color: 0x000000\nDiffusion: 0\nSpecularity: 0.8\nGlossiness: 0\n"},
      // With one, a grey highlight is its red times the strength; a tinted one colours the
      // highlights with the specular colour at the full strength.
      {"a grey highlight over a colour map",
       {color_map, Rgb(0xA030, 51, 51, 51), Percentage(0xA041, 50)},
       "Color Map\nDiffusion: 1\nSpecularity: 0.1\nGlossiness: 0\n"},
      {"a tinted highlight over a colour map",
       {color_map, Rgb(0xA030, 0, 255, 0), Percentage(0xA041, 40)},
       "Color Highlights\nColor: 0x00ff00\nColor Map\nDiffusion: 1\nSpecularity: 0.4\n"
       "Glossiness: 0\n"},
      {"a weaker colour map",
       {Map(0xA200, "skin.png", 60)},
       "Color Map\nDiffusion: 0.6\nSpecularity: 0\n"},
      {"a colour map of no strength",
       {Map(0xA200, "skin.png", 0)},
       "Color: 0x000000\nDiffusion: 0\nSpecularity: 0\n"},
      {"a colour map without a name",
       {{0xA200, "", {{0xA300, ZeroEnded(""), {}}}}},
       "Color: 0x000000\nDiffusion: 1\nSpecularity: 0\n"},
      {"a second colour map alone",
       {Map(0xA33A, "skin.png", 50)},
       "Color Map\nDiffusion: 0.5\nSpecularity: 0\n"},
      {"a second colour map after the first",
       {color_map, Map(0xA33A, "env.png", 50)},
       "Color Map\nDiffusion: 1\nSpecularity: 0\n"},
      {"an opacity map",
       {color_map, Map(0xA210, "mask.png", 30)},
       "Color Map\nTransparency/Opacity Map\nDiffusion: 1\nSpecularity: 0\n"},
      {"a reflection map",
       {Map(0xA220, "env.png", 40)},
       "Color: 0x000000\nDiffusion: 0\nSpecularity: 0\nReflection: 0.4\nReflection Map\n"},
      {"a reflection map taken back",
       {Map(0xA220, "env.png", 40), {0xA310, "", {}}},
       "Color: 0x000000\nDiffusion: 0\nSpecularity: 0\nReflection: 0.4\n"},
      {"levels",
       {Percentage(0xA050, 30), Percentage(0xA084, 20), {0xA081, "", {}}, {0xA083, "", {}}},
       "Double Sided\nAdditive\nColor: 0x000000\nLuminosity: 0.2\nDiffusion: 0\n"
       "Specularity: 0\nTransparency: 0.3\n"},
      {"an outline",
       {{0xA085, "", {}}, {0xA087, LeFloat(2.5f), {}}},
       "Outline\nColor: 0x000000\nDiffusion: 0\nSpecularity: 0\nLine Thickness: 2.5\n"},
      {"an outline of a thickness kept",
       {{0xA085, "", {}}, {0xA08E, "", {}}, {0xA087, LeFloat(2.5f), {}}},
       "Outline\nColor: 0x000000\nDiffusion: 0\nSpecularity: 0\nLine Thickness: 1\n"},
      {"unknown chunks",
       {{0xA010, "\x11\x22", {}}, {0xA052, "", {}}, {0x1234, "", {}}},
       "Color: 0x000000\nDiffusion: 0\nSpecularity: 0\n"},
  };
  // Each case puts its chunks in the material "Skin" that the triangle draws with, so the dump
  // shows only what those chunks set. With none, colour and diffusion are 0, not the default
  // material's grey.
  for (const auto &c : cases) {
    // From the table: the gamma colour wins over the linear one in either order, and the linear
    // one is used only alone. A glossiness percentage of 25 gives 5. A colour map's percentage
    // becomes the diffusion: 60 gives 0.6, and 0 drops the map and leaves 0. A nameless map with
    // no percentage gives diffusion 1 but no map. A second colour map counts only when no first
    // one came.
    SCOPED_TRACE(c.what);
    std::unique_ptr<scene_c> scene = Load(StudioFile(SkinTriangle(c.children)));
    // Over a colour map the grey highlight is 51 / 255 = 0.2 of red times 50% = 0.1. The green one
    // sets Color Highlights and keeps its full 40%. A chunk before the line thickness leaves the
    // thickness at 1, and the reflection map's level stays after the map is taken back.
    EXPECT_EQ(MaterialText(ElementOf(*scene).material), c.expected);
  }

  // Children before the name have no material to act on; a second chunk of the same name goes
  // on with the material of the first.
  const chunk3ds_c before_name = {
      0xAFFF, "", {Rgb(0xA020, 255, 0, 0), {0xA000, ZeroEnded("Skin"), {}}}};
  // Traced: the first material chunk's red comes before any name and is dropped. "skin" then makes
  // the material blue, and "Skin", matched whatever its case, goes on with it, adding a glossiness
  // of 10 from 50%. The result is one material, blue and not red.
  std::unique_ptr<scene_c> scene = Load(StudioFile(
      {before_name, Material("skin", {Rgb(0xA020, 0, 0, 255)}),
       Material("Skin", {Percentage(0xA040, 50)}), Triangle({}, 0, {MaterialGroup("Skin", {0})})}));
  EXPECT_EQ(MeshOf(*scene).CountMaterials(), 1);
  const material_c &material = ElementOf(*scene).material;
  EXPECT_EQ(material.color.z, 1.0f);
  EXPECT_EQ(material.glossiness, 10.0f);

  // The bump map is recorded by its strength alone.
  scene = Load(StudioFile(SkinTriangle({Map(0xA230, "skin.png", 70)})));
  // The strength 70 reaches the amplitude as 0.7, the same scaling the other percentages get.
  EXPECT_FLOAT_EQ(ElementOf(*scene).material.bump_amplitude, 0.7f);
  EXPECT_EQ(ElementOf(*scene).material.bump_map, nullptr);
}

TEST_F(load3ds_f, MapsComeFromTheRenderersCaches) {
  // The colour map and the opacity map come back as one request, the mask as the colour map's
  // alpha, and the reflection map as a second. The specular map adds no entry to the requests,
  // which hold just these two.
  std::unique_ptr<scene_c> scene = Load(StudioFile(SkinTriangle({Map(0xA200, "skin.png", 100),
                                                                 Map(0xA210, "mask.png", 100),
                                                                 Map(0xA220, "env.png", 50),
                                                                 Rgb(0xA030, 255, 255, 255),
                                                                 Percentage(0xA041, 50),
                                                                 {0xA100, Le16(3), {}}})));
  const material_c &material = ElementOf(*scene).material;
  EXPECT_NE(material.color_map, nullptr);
  EXPECT_NE(material.reflection_map, nullptr);
  EXPECT_NE(material.specular_map, nullptr); // smoothed and shiny
  // The opacity map is not inverted; every image is mipmapped and filtered.
  EXPECT_EQ(renderer.requests,
            (std::vector<std::string>{"skin.png alpha=mask.png mip=1 filt=1 hq=0",
                                      "env.png mip=1 filt=1 hq=0"}));

  // Without specular maps the highlight is computed; without a renderer there are no maps.
  renderer.quality_flags &= uint8_t(~renderer_c::QUALITY_SPECULAR_MAPS);
  scene = Load(StudioFile(
      SkinTriangle({Rgb(0xA030, 255, 255, 255), Percentage(0xA041, 50), {0xA100, Le16(3), {}}})));
  EXPECT_EQ(ElementOf(*scene).material.specular_map, nullptr);
  // With a null renderer the colour map is not loaded, yet the diffusion is still the map's full
  // strength.
  scene = Load(StudioFile(SkinTriangle({Map(0xA200, "skin.png", 100)})).Bytes(), nullptr);
  EXPECT_EQ(ElementOf(*scene).material.color_map, nullptr);
  EXPECT_EQ(ElementOf(*scene).material.diffusion, 1.0f);
}

TEST_F(load3ds_f, ShadingAboveFlatSmoothes) {
  struct {
    const char *what;
    std::vector<chunk3ds_c> children;
    bool smoothed;
  } cases[] = {
      {"no shading", {}, false},
      {"wire frame", {{0xA100, Le16(0), {}}}, false},
      {"flat", {{0xA100, Le16(1), {}}}, false},
      {"Gouraud", {{0xA100, Le16(2), {}}}, true},
      {"Phong", {{0xA100, Le16(3), {}}}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<scene_c> scene = Load(StudioFile(SkinTriangle(c.children)));
    // Only shading values 2 and 3 set smoothing. With no shading chunk the material is not
    // smoothed, unlike the default material, which is.
    EXPECT_EQ(ElementOf(*scene).material.HasFlag(material_c::MATERIAL_SMOOTHING), c.smoothed);
  }
}

// A cube of corners (+-1, +-1, +-1), point i at x = bit 0, y = bit 1, z = bit 2 of i, each side
// two triangles turned outward, with the smoothing-group chunk of the masks when there are any.
chunk3ds_c Cube(const std::vector<uint32_t> &masks) {
  std::vector<point3ds_c> points;
  for (int i = 0; i < 8; i++)
    points.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
  // Each side lists its four corners in order around it. Each quad q is split into (q0, q1, q2)
  // and (q0, q2, q3), so faces 2s and 2s + 1 are the two triangles of side s.
  const uint16_t sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<face3ds_c> faces;
  for (const auto &q : sides) {
    faces.push_back({q[0], q[1], q[2], 0});
    faces.push_back({q[0], q[2], q[3], 0});
  }
  chunk3ds_c face_chunk = Faces(faces);
  // With no masks no smoothing-group chunk is written at all, which gives a different result from
  // a chunk of zero masks.
  if (!masks.empty()) {
    std::string data;
    for (uint32_t mask : masks)
      data += Le32(mask);
    // The masks go in a child of the faces chunk, four bytes for each face in face order.
    face_chunk.children.push_back({0x4150, data, {}});
  }
  return NamedObject("Cube", {TriangleMesh({Points(points), face_chunk})});
}

TEST_F(load3ds_f, SmoothingGroupsDecideWhichFacesShareAPointNormal) {
  // Faces 2s and 2s + 1 share the one bit 2^(s + 1), and no two sides share a bit.
  const std::vector<uint32_t> sides = {2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64};
  std::vector<uint32_t> with_own_bits = sides;
  for (size_t t = 0; t < with_own_bits.size(); t++)
    with_own_bits[t] |= 0x1000u << t;
  struct {
    const char *what;
    std::vector<uint32_t> masks;
    int32_t points;
    bool flat; // every corner has its face's normal
  } cases[] = {
      // Every face at a point smoothed together: the cube is shaded like a ball.
      {"no smoothing groups", {}, 8, false},
      {"one group for all", std::vector<uint32_t>(12, 1), 8, false},
      // The two triangles of a side share their points; the sides meet at sharp edges.
      {"a group for each side", sides, 24, true},
      {"a group for each side, each face with a bit of its own beside", with_own_bits, 24, true},
      // Mask 0: every face keeps its own normal; the two triangles of a side have the same one,
      // so their shared corners need no split.
      {"no group", std::vector<uint32_t>(12, 0), 24, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<scene_c> scene = Load(StudioFile({Cube(c.masks)}));
    mesh_c &mesh = MeshOf(*scene);
    // 8 points means each cube corner is one point shared by every face at it. 24 is 6 sides times
    // 4 corners, each side with its own copies.
    EXPECT_EQ(mesh.CountPoints(), c.points);
    EXPECT_EQ(mesh.CountFaces(), 12);
    const mesh_c::tri_mesh_c &element = ElementOf(*scene);
    for (int32_t t = 0; t < 12; t++) {
      const mesh_c::triangle_c &triangle = element.triangles[t];
      for (const mesh_c::vertex_c &corner : triangle.corners) {
        const vec3_c &n = corner.point->normal;
        // Flat: each corner's normal is its face's, so the dot is 1. Smooth: three perpendicular
        // sides meet at every cube corner, so a shared unit normal cannot line up with any one of
        // them; the dot stays under 0.99 while the length stays 1.
        const float along = Dot(n, triangle.normal);
        if (c.flat) {
          EXPECT_NEAR(along, 1.0f, 1e-4f) << t;
        } else {
          EXPECT_LT(along, 0.99f) << t;
          EXPECT_NEAR(Dot(n, n), 1.0f, 1e-4f) << t;
        }
      }
    }
  }
}

TEST_F(load3ds_f, LightsAndTheirFlares) {
  const chunk3ds_c white = ColorBytes(255, 255, 255);
  // Every light is the object "Lamp" at file (1, 2, 3), which the axis exchange puts at (1, 3, 2).
  auto lamp = [](std::vector<chunk3ds_c> children) {
    return NamedObject("Lamp", {Light(1, 2, 3, children)});
  };
  struct {
    const char *what;
    std::vector<chunk3ds_c> children;
    float intensity;
    uint32_t flare_color; // 0: no flare
    float flare_intensity;
  } cases[] = {
      {"white", {white}, 1, 0xFFFFFF, 1},
      {"a float colour, intensities",
       {{0x0010, LeFloat3(0.5f, 0.25f, 1), {}},
        {0x465B, LeFloat(2), {}},
        {0x465A, LeFloat(0.5f), {}}},
       2,
       0x7F3FFF,
       0.5f},
      {"black", {ColorBytes(0, 0, 0)}, 1, 0, 0},
      {"no colour", {}, 1, 0, 0},
      {"off", {white, {0x4620, "", {}}}, 0, 0, 0},
  };
  // Traced for the float colour: 0.5, 0.25 and 1 times 255 are 127.5, 63.75 and 255, cut down to
  // 0x7F, 0x3F and 0xFF. The chunk given 2 sets the light's intensity and the one given 0.5 sets
  // the flare's. A black or missing colour gives no flare, and the off chunk also drops the
  // intensity to 0.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The shared renderer keeps every flare it was asked for, so each case starts from an empty
    // list.
    renderer.flares.clear();
    std::unique_ptr<scene_c> scene = Load(StudioFile({lamp(c.children)}));
    ASSERT_EQ(scene->lights.Count(), 1);
    light_c &light = *scene->lights.Head();
    EXPECT_STREQ(light.GetName(), "Lamp");
    EXPECT_EQ(light.flags, light_c::LIGHT_POINT | light_c::LIGHT_DIFFUSE | light_c::LIGHT_SPECULAR);
    EXPECT_EQ(light.position.x, 1);
    EXPECT_EQ(light.position.y, 3);
    EXPECT_EQ(light.position.z, 2);
    EXPECT_EQ(light.intensity, c.intensity);
    // flare_color 0 marks the cases that must make neither a flare object nor a flare request.
    if (c.flare_color == 0) {
      EXPECT_EQ(scene->objects.Count(), 0);
      EXPECT_TRUE(renderer.flares.empty());
      continue;
    }
    ASSERT_EQ(scene->objects.Count(), 1);
    flare_c *flare = dynamic_cast<flare_c *>(scene->objects.Head());
    ASSERT_NE(flare, nullptr);
    EXPECT_STREQ(flare->GetName(), "Lamp");
    // The flare follows its light through the parent pointer.
    EXPECT_EQ(flare->parent, &light);
    EXPECT_EQ(flare->intensity, c.flare_intensity);
    // Only the high byte of item_flags is compared, and these three bits must be the whole of it.
    EXPECT_EQ(flare->item_flags & 0xFF00, flare_c::FLARE_FADE_WITH_DISTANCE |
                                              flare_c::FLARE_GLOW_BEHIND_OBJECTS |
                                              flare_c::SPRITE_ADDITIVE);
    EXPECT_NE(flare->color_map, nullptr);
    // The default picture, in the light's colour, half as large again.
    flare_params_c expected;
    // flare_params_c's defaults stand for every other parameter, so == fails if the loader changes
    // any other field.
    expected.color = expected.glow_color = c.flare_color;
    expected.scale = 1.5f;
    ASSERT_EQ(renderer.flares.size(), 1u);
    EXPECT_TRUE(renderer.flares[0] == expected) << std::hex << renderer.flares[0].color;
  }

  // Without a renderer a light has no flare.
  std::unique_ptr<scene_c> scene = Load(StudioFile({lamp({white})}).Bytes(), nullptr);
  EXPECT_EQ(scene->lights.Count(), 1);
  EXPECT_EQ(scene->objects.Count(), 0);
}

TEST_F(load3ds_f, ASpotLightIsAimedAtItsTarget) {
  // From the file's origin at its target (0, 10, 10): ahead and up at 45 degrees.
  std::unique_ptr<scene_c> scene =
      Load(StudioFile({NamedObject("Spot", {Light(0, 0, 0,
                                                  {{0x4610,
                                                    LeFloat3(0, 10, 10) + LeFloat(30) + LeFloat(60),
                                                    {{0x4656, LeFloat(30), {}}}}})})}));
  // Traced: the spot at the origin aims at file (0, 10, 10), which is also engine (0, 10, 10)
  // since its y and z are equal. 45 degrees up is a pitch of -pi/4, so up is negative. Of the two
  // angles after the target only the second, 60, reaches the cone angle, and the roll child's 30
  // degrees becomes a bank of -pi/6.
  light_c &light = *scene->lights.Head();
  EXPECT_EQ(light.flags, light_c::LIGHT_SPOT | light_c::LIGHT_DIFFUSE | light_c::LIGHT_SPECULAR);
  EXPECT_FLOAT_EQ(light.heading, 0);
  EXPECT_FLOAT_EQ(light.pitch, -pi / 4);
  EXPECT_FLOAT_EQ(light.bank, -pi / 6);
  EXPECT_FLOAT_EQ(light.cone_angle, pi / 3); // the falloff
  // The direction is read only after Update, which derives it from the angles.
  light.Update(nullptr);
  EXPECT_NEAR(light.direction.y, std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(light.direction.z, std::sqrt(0.5f), 1e-6);
}

TEST_F(load3ds_f, CamerasAreAimedAtTheirTargetsAndZoomByTheirLens) {
  // The file's axes: x right, y ahead, z up; the engine's: x right, y up, z ahead.
  struct {
    const char *what;
    point3ds_c position, target;
    float roll, lens;
    float heading, pitch, bank, zoom; // radians
  } cases[] = {
      {"ahead, 3D Studio's 48 mm lens", {0, -10, 0}, {0, 0, 0}, 0, 48, 0, 0, 0, 48 / 13.5f},
      {"to the right and down at 45 degrees", {0, 0, 10}, {10, 0, 0}, 0, 27, pi / 2, pi / 4, 0, 2},
      {"behind, rolled", {0, 10, 0}, {0, 0, 0}, 30, 13.5f, pi, 0, -pi / 6, 1},
      {"a lens of 0 keeps the default zoom", {0, -10, 0}, {0, 0, 0}, 0, 0, 0, 0, 0, 3.2f},
  };
  // Zoom is the lens over 13.5: 48 gives 3.556, 27 gives 2 and 13.5 gives 1, while 0 leaves 3.2.
  // In the second case the file direction (10, 0, -10) is engine (10, -10, 0): a heading of pi/2
  // toward +x and a pitch of pi/4 down. From behind the heading is pi, and a roll of 30 degrees is
  // a bank of -pi/6.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<scene_c> scene =
        Load(StudioFile({NamedObject("Eye", {Camera(c.position, c.target, c.roll, c.lens)})}));
    ASSERT_EQ(scene->cameras.Count(), 1);
    const camera_c &camera = *scene->cameras.Head();
    EXPECT_STREQ(camera.GetName(), "Eye");
    EXPECT_FLOAT_EQ(camera.position.x, c.position.x);
    // Positions take the same exchange as points: engine y is the file's z, and engine z is the
    // file's y.
    EXPECT_FLOAT_EQ(camera.position.y, c.position.z);
    EXPECT_FLOAT_EQ(camera.position.z, c.position.y);
    EXPECT_NEAR(camera.heading, c.heading, 1e-6);
    EXPECT_NEAR(camera.pitch, c.pitch, 1e-6);
    EXPECT_NEAR(camera.bank, c.bank, 1e-6);
    EXPECT_FLOAT_EQ(camera.zoom, c.zoom);
  }

  // The lens rule: 48 mm on a frame 36 mm wide is 2 atan(18 / 48) = 41.1 degrees across; on
  // the engine's 4:3 screen the half width seen at distance zoom is 4/3.
  const float across = 2 * std::atan((4.0f / 3.0f) / load3ds_c::LensZoom(48));
  EXPECT_NEAR(across, 2 * std::atan(18.0f / 48.0f), 1e-6);

  // Cameras join in file order, so the first one shows; --dump names them with their zoom.
  std::unique_ptr<scene_c> scene =
      Load(StudioFile({NamedObject("Front", {Camera({0, -10, 0}, {0, 0, 0}, 0, 27)}), Triangle(),
                       NamedObject("Back", {Camera({0, 10, 0}, {0, 0, 0}, 0, 48)})}));
  // The triangle between the cameras does not stop the second from being read, and the list's head
  // is the first in the file.
  ASSERT_EQ(scene->cameras.Count(), 2);
  EXPECT_STREQ(scene->cameras.Head()->GetName(), "Front");
  std::ostringstream dump;
  scene->Dump(dump);
  // The front camera at file (0, -10, 0) prints at engine (0, 0, -10), facing straight ahead, with
  // zoom 27 / 13.5 = 2; "Back" must follow directly after a blank line.
  EXPECT_NE(dump.str().find("\nCAMERA \"Front\"\nPosition: 0 0 -10\nDirection: 0\xC2\xB0, "
                            "0\xC2\xB0, 0\xC2\xB0\nZoom: 2\n\nCAMERA \"Back\"\n"),
            std::string::npos)
      << dump.str();
}

TEST_F(load3ds_f, WhatIsNotReadIsSteppedOver) {
  // A chunk after the editor chunk inside the main chunk, with children of its own, that the
  // loader steps over by its length.
  const chunk3ds_c keyframer = {0xB000, "", {{0xB00A, "header", {}}, {0xB002, "", {}}}};
  chunk3ds_c with_keyframer = StudioFile({Triangle()});
  with_keyframer.children.push_back(keyframer);
  chunk3ds_c unknown_first = StudioFile({{0x0100, LeFloat(1), {}}, Triangle()});
  // An unknown chunk ahead of the editor chunk, besides a chunk of one float inside it before the
  // triangle.
  unknown_first.children.insert(unknown_first.children.begin(), {0x1234, "xy", {}});
  struct {
    const char *what;
    std::string bytes;
    std::string expected; // objects, points, faces, lights
  } cases[] = {
      {"a keyframer", with_keyframer.Bytes(), "1 3 1 0"},
      {"unknown chunks", unknown_first.Bytes(), "1 3 1 0"},
      {"bytes after the main chunk", StudioFile({Triangle()}).Bytes() + "MM" + Le32(99), "1 3 1 0"},
      {"fewer than 6 bytes at the end of a chunk",
       StudioFile({NamedObject("Tri", {{0x4100,
                                        Points(tri_points).Bytes() + Faces({{0, 1, 2, 0}}).Bytes() +
                                            "\x10\x41\x40",
                                        {}}})})
           .Bytes(),
       "1 3 1 0"},
      {"a mesh without faces lets its object go on to a light",
       StudioFile({NamedObject("Both", {TriangleMesh({Points(tri_points)}),
                                        Light(0, 0, 0, {ColorBytes(0, 0, 0)})})})
           .Bytes(),
       "0 0 0 1"},
      {"a mesh ends its object",
       StudioFile({NamedObject("Both", {TriangleMesh({Points(tri_points), Faces({{0, 1, 2, 0}})}),
                                        Light(0, 0, 0, {})})})
           .Bytes(),
       "1 3 1 0"},
      {"a later point list replaces the earlier",
       StudioFile({Triangle({Points({{0, 0, 0}, {1, 0, 0}})})}).Bytes(),
       "K7R|scene.3ds|Point does not exist!"},
      {"a camera is neither an object nor a light",
       StudioFile({NamedObject("Camera01", {{0x4700, std::string(32, '\0'), {}}}), Triangle()})
           .Bytes(),
       "1 3 1 0"},
  };
  // Traced: in the mesh of raw bytes, three bytes follow the points and faces, fewer than a chunk
  // header, so the mesh ends there. A mesh with no faces makes no object, and its named object
  // goes on to the light. A mesh with faces ends the object, so the light after it is not read.
  // The second point list has two points, so face corner 2 names no point.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string counts;
    std::string error = FatalErrorOf([&] {
      std::unique_ptr<scene_c> scene = Load(c.bytes, &renderer);
      counts = std::to_string(scene->objects.Count()) + " " + std::to_string(scene->CountPoints()) +
               " " + std::to_string(scene->CountFaces()) + " " +
               std::to_string(scene->lights.Count());
    });
    // A clean load gives the counts and a failed one gives its message, so one expected string
    // covers both.
    EXPECT_EQ(error == "no error" ? counts : error, c.expected);
  }
}

TEST_F(load3ds_f, FilesThatDoNotHoldTogetherEndTheLoad) {
  // editor wraps chunks in a whole file; skin, mesh and lamp place them in the material "Skin", in
  // the mesh of "Tri" and in a light at the origin.
  auto editor = [](std::vector<chunk3ds_c> children) { return StudioFile(children).Bytes(); };
  auto skin = [&](std::vector<chunk3ds_c> children) { return editor(SkinTriangle(children)); };
  auto mesh = [&](std::vector<chunk3ds_c> children) {
    return editor({NamedObject("Tri", {TriangleMesh(children)})});
  };
  auto lamp = [&](std::vector<chunk3ds_c> children) {
    return editor({NamedObject("Lamp", {{0x4600, LeFloat3(0, 0, 0), children}})});
  };
  // The one-triangle file that the first two cases cut or relabel.
  const std::string whole = editor({Triangle()});
  const chunk3ds_c faces = Faces({{0, 1, 2, 0}});
  struct {
    const char *what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"a file cut short", whole.substr(0, whole.size() - 1), end_of_file},
      {"the largest main chunk", "MM" + Le32(0xFFFFFFFF) + whole.substr(6), end_of_file},
      {"a chunk shorter than its header", "MM" + Le32(12) + Le16(0x3D3D) + Le32(5), end_of_file},
      {"a chunk longer than its parent", "MM" + Le32(16) + Le16(0x3D3D) + Le32(11) + "abcd" + "e",
       end_of_file},
      {"a version of one byte", chunk3ds_c{0x4D4D, "", {{0x0002, "\x03", {}}}}.Bytes(),
       end_of_file},
      {"a mesh version of one byte", editor({{0x3D3E, "\x03", {}}}), end_of_file},
      {"an object name without its end", editor({{0x4000, "Tri", {}}}), end_of_file},
      {"a material name without its end", editor({{0xAFFF, "", {{0xA000, "Skin", {}}}}}),
       end_of_file},
      {"a map name without its end", skin({{0xA200, "", {{0xA300, "skin.png", {}}}}}), end_of_file},
      {"a map scale of two bytes", skin({{0xA200, "", {{0xA354, "\x01\x02", {}}}}}), end_of_file},
      {"a percentage of one byte", skin({{0xA040, "", {{0x0030, "\x05", {}}}}}), end_of_file},
      {"a colour of two bytes", skin({{0xA020, "", {{0x0011, "ab", {}}}}}), end_of_file},
      {"a shading of one byte", skin({{0xA100, "\x03", {}}}), end_of_file},
      {"a line thickness of two bytes", skin({{0xA087, "ab", {}}}), end_of_file},
      {"points past their chunk", mesh({{0x4110, Le16(3) + LeFloat3(0, 0, 0), {}}, faces}),
       end_of_file},
      {"faces past their chunk",
       mesh({Points(tri_points), {0x4120, Le16(2) + Le16(0) + Le16(1) + Le16(2) + Le16(0), {}}}),
       end_of_file},
      {"smoothing groups past their chunk",
       mesh({Points(tri_points), {0x4120, faces.Body(), {{0x4150, "abc", {}}}}}), end_of_file},
      {"coordinates past their chunk",
       mesh({Points(tri_points), faces, {0x4140, Le16(3) + LeFloat(0), {}}}), end_of_file},
      {"a group past its chunk",
       editor({Material("Skin", {}),
               Triangle({}, 0, {{0x4130, ZeroEnded("Skin") + Le16(2) + Le16(0), {}}})}),
       end_of_file},
      {"a group name without its end",
       editor({Material("Skin", {}), Triangle({}, 0, {{0x4130, "Skin", {}}})}), end_of_file},
      {"a light of 11 bytes", editor({NamedObject("Lamp", {{0x4600, std::string(11, 0), {}}})}),
       end_of_file},
      {"a spot of 19 bytes", lamp({{0x4610, std::string(19, 0), {}}}), end_of_file},
      {"a roll of two bytes", lamp({{0x4610, std::string(20, 0), {{0x4656, "ab", {}}}}}),
       end_of_file},
      {"a camera of 31 bytes", editor({NamedObject("Eye", {{0x4700, std::string(31, 0), {}}})}),
       end_of_file},
      {"a light colour of two floats", lamp({{0x0010, LeFloat(1) + LeFloat(1), {}}}), end_of_file},
      {"a flare intensity of two bytes", lamp({{0x465A, "ab", {}}}), end_of_file},
      {"a group of a material not in the list",
       editor({Triangle({}, 0, {MaterialGroup("Skin", {0})})}),
       "K7R|Skin|Material does not exist!"},
      {"a group before its material",
       editor({Triangle({}, 0, {MaterialGroup("Skin", {0})}), Material("Skin", {})}),
       "K7R|Skin|Material does not exist!"},
      {"a face past the faces",
       editor({Material("Skin", {}), Triangle({}, 0, {MaterialGroup("Skin", {0, 1})})}),
       "K7R|scene.3ds|Face does not exist!"},
      {"a corner past the points", mesh({Points(tri_points), Faces({{0, 1, 3, 0}})}),
       "K7R|scene.3ds|Point does not exist!"},
  };
  // Worked sizes: a main chunk of length 16 is a 6-byte header, a 6-byte child header and 4 bytes,
  // but the child claims 11, one byte more than its parent holds, though the file has that byte.
  // The same message comes when a fixed field is short, as a light needs 12 bytes and a camera 32,
  // and when a name has no closing zero. Material errors carry the material's name in place of the
  // file's.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.bytes), c.expected);
  }
}

TEST_F(load3ds_f, EveryCutOfAFileEndsInOneOfTheLoadersMessages) {
  chunk3ds_c file = StudioFile({
      Material("Skin", {Rgb(0xA020, 200, 100, 50),
                        Rgb(0xA030, 255, 255, 255),
                        Percentage(0xA040, 30),
                        Percentage(0xA041, 50),
                        {0xA087, LeFloat(2), {}},
                        {0xA100, Le16(3), {}},
                        Map(0xA200, "skin.png", 100, {{0xA354, LeFloat(2), {}}}),
                        Map(0xA210, "mask.png", 50),
                        Map(0xA220, "env.png", 50)}),
      NamedObject("Quad", {TriangleMesh({Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                         TextureCoordinates({{0, 0}, {1, 0}, {1, 1}, {0, 1}}),
                                         Faces({{0, 1, 2, 8}, {0, 2, 3, 0}},
                                               {MaterialGroup("Skin", {1}),
                                                {0x4150, Le32(1) + Le32(3), {}}})})}),
      NamedObject("Lamp", {Light(1, 2, 3,
                                 {ColorBytes(255, 255, 255),
                                  {0x465A, LeFloat(0.5f), {}},
                                  {0x465B, LeFloat(2), {}},
                                  {0x4610,
                                   LeFloat3(0, 0, 0) + LeFloat(20) + LeFloat(30),
                                   {{0x4656, LeFloat(10), {}}}}})}),
      NamedObject("Eye", {Camera({0, -10, 0}, {0, 0, 0}, 5, 35, {{0x4720, LeFloat(1), {}}})}),
  });
  file.children.push_back({0xB000, "", {{0xB00A, "keys", {}}}});
  const std::string bytes = file.Bytes();
  // The full file, with every kind of chunk the other cases use, must load cleanly before it is
  // cut.
  ASSERT_EQ(ErrorOf(bytes), "no error");

  // Cut anywhere, the file's main chunk runs past its end; shorter than a chunk header, it is no
  // 3D Studio file.
  for (size_t n = 0; n < bytes.size(); n++)
    ASSERT_EQ(ErrorOf(bytes.substr(0, n)),
              n < 6 ? "K7R|scene.3ds|Unknown file format!" : end_of_file)
        << n;

  // Every chunk cut anywhere, with the lengths of the chunks around it made to agree: whatever
  // the cut leaves out, the load ends in one of the loader's messages or loads what is left.
  // A material cut before its name leaves the mesh's group without its material.
  const std::set<std::string> allowed = {"no error", end_of_file,
                                         "K7R|Skin|Material does not exist!"};
  std::vector<std::string> cuts;
  // AllCuts, given the whole file as both root and starting chunk, fills cuts with the shortened
  // files the comment above describes.
  AllCuts(file, file, cuts);
  std::set<std::string> seen;
  for (size_t i = 0; i < cuts.size(); i++) {
    const std::string result = ErrorOf(cuts[i]);
    ASSERT_TRUE(allowed.count(result)) << i << ": " << result;
    seen.insert(result);
  }
  // Comparing with allowed, and not only checking membership, shows that some cut reaches each of
  // the three outcomes.
  EXPECT_EQ(seen, allowed);
}

} // namespace
