// glTF scenes: real files from Debian's assimp-testmodels load with the counts their own JSON
// gives (and the assimp tool agrees) and show the box's picture the right way round; files
// generated here cover the primitive modes, index widths, strides, sparse and missing
// attributes, placement in the hierarchy, cameras, lights, the sampler interpolations, morph
// weights and the malformed cases.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "image/image.h"
#include "loaders/gltf_animation.h"
#include "loaders/open_item.h"
#include "render/headless_renderer.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "tests/support/captured_frames.h"
#include "tests/support/demo_run.h"
#include "tests/support/fatal_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_files.h"
#include "tests/support/png_bytes.h"
#include "tests/support/text_search.h"

namespace {

using json = nlohmann::json;

const std::string fixtures = std::string(KVALE_SOURCE_DIR) + "/tests/data/gltf/";

// A glTF document under construction with one binary buffer, written as a text file with the
// buffer in "b.bin" or as a binary file.
class gltf_maker_c {
public:
  gltf_maker_c() { doc = {{"asset", {{"version", "2.0"}}}}; }

  // A buffer view over the bytes (padded to four), returned by index.
  int View(const std::string &bytes, int stride = 0) {
    while (bin.size() % 4)
      bin += '\0';
    json view = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes.size()}};
    if (stride)
      view["byteStride"] = stride;
    bin += bytes;
    doc["bufferViews"].push_back(view);
    return int(doc["bufferViews"].size()) - 1;
  }
  int Accessor(int view, int component_type, size_t count, const char *type, size_t offset = 0) {
    doc["accessors"].push_back({{"bufferView", view},
                                {"componentType", component_type},
                                {"count", count},
                                {"type", type},
                                {"byteOffset", offset}});
    return int(doc["accessors"].size()) - 1;
  }
  template <class T> static std::string Bytes(const std::vector<T> &values) {
    return std::string(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(T));
  }
  int Floats(const std::vector<float> &values, const char *type, size_t components) {
    return Accessor(View(Bytes(values)), 5126, values.size() / components, type);
  }
  // A mesh of one primitive over the positions, with indices when given; returns its node.
  int MeshNode(const std::vector<float> &positions, int mode = 4, int indices = -1) {
    json primitive = {{"attributes", {{"POSITION", Floats(positions, "VEC3", 3)}}}, {"mode", mode}};
    if (indices >= 0)
      primitive["indices"] = indices;
    doc["meshes"].push_back({{"primitives", {primitive}}});
    return Node({{"mesh", int(doc["meshes"].size()) - 1}});
  }
  int Node(json node) {
    doc["nodes"].push_back(node);
    return int(doc["nodes"].size()) - 1;
  }
  std::string Gltf() {
    json text = doc;
    if (!bin.empty())
      text["buffers"] = {{{"uri", "b.bin"}, {"byteLength", bin.size()}}};
    return text.dump();
  }
  std::string Glb() {
    json text = doc;
    if (!bin.empty())
      text["buffers"] = {{{"byteLength", bin.size()}}};
    std::string chunk = text.dump();
    while (chunk.size() % 4)
      chunk += ' ';
    std::string body = bin;
    while (body.size() % 4)
      body += '\0';
    std::string out = "glTF";
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char *>(&v), 4); };
    u32(2);
    u32(uint32_t(12 + 8 + chunk.size() + (body.empty() ? 0 : 8 + body.size())));
    u32(uint32_t(chunk.size()));
    u32(0x4E4F534A);
    out += chunk;
    if (!body.empty()) {
      u32(uint32_t(body.size()));
      u32(0x004E4942);
      out += body;
    }
    return out;
  }

  json doc;
  std::string bin;
};

const std::vector<float> triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

std::string Base64(const std::string &bytes) {
  static const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size())
      n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size())
      n |= uint8_t(bytes[i + 2]);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

class gltf_f : public ::testing::Test {
protected:
  // Loads the text form (with b.bin) as a scene through OpenItem.
  std::unique_ptr<scene_c> Load(gltf_maker_c &maker) {
    files.files["t.gltf"] = maker.Gltf();
    files.files["b.bin"] = maker.bin;
    return std::unique_ptr<scene_c>(dynamic_cast<scene_c *>(OpenItem("t.gltf", &renderer)));
  }
  std::string ErrorOf(const std::string &bytes, const std::string &bin = "") {
    files.files["t.gltf"] = bytes;
    files.files["b.bin"] = bin;
    if (bin.empty())
      files.files.erase("b.bin");
    return FatalErrorOf([&] { delete OpenItem("t.gltf", &renderer); });
  }
  mesh_c *MeshAt(scene_c &scene, int index) {
    object_c *object = scene.objects.Head();
    for (int i = 0; i < index && object; i++)
      object = object->Next();
    return dynamic_cast<mesh_c *>(object);
  }

  memory_files_c files;
  headless_renderer_c renderer;
};

TEST_F(gltf_f, PrimitiveModesIndexWidthsAndStrides) {
  // Six vertices; each mode makes its own number of triangles or lines of them.
  const std::vector<float> six = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 2, 0, 1, 2, 0};
  struct {
    const char *name;
    int mode;
    int32_t faces;
  } cases[] = {
      {"triangles", 4, 2}, {"strip", 5, 4}, {"fan", 6, 4},
      {"lines", 1, 3},     {"loop", 2, 6},  {"line strip", 3, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gltf_maker_c maker;
    maker.MeshNode(six, c.mode);
    std::unique_ptr<scene_c> scene = Load(maker);
    EXPECT_EQ(scene->CountPoints(), 6);
    EXPECT_EQ(scene->CountFaces(), c.faces);
    EXPECT_EQ(scene->CountMaterials(), 1);
  }
  // Indices of each width, the last one through a stride of 4 bytes for 2-byte indices.
  struct {
    const char *name;
    int component_type;
    std::string bytes;
    int stride;
  } widths[] = {
      {"bytes", 5121, std::string("\0\1\2", 3), 0},
      {"shorts", 5123, std::string("\0\0\1\0\2\0", 6), 0},
      {"ints", 5125, std::string("\0\0\0\0\1\0\0\0\2\0\0\0", 12), 0},
      {"strided shorts", 5123, std::string("\0\0\x7f\x7f\1\0\x7f\x7f\2\0\x7f\x7f", 12), 4},
  };
  for (const auto &w : widths) {
    SCOPED_TRACE(w.name);
    gltf_maker_c maker;
    const int indices =
        maker.Accessor(maker.View(w.bytes, w.stride), w.component_type, 3, "SCALAR");
    maker.MeshNode(triangle, 4, indices);
    std::unique_ptr<scene_c> scene = Load(maker);
    mesh_c *mesh = MeshAt(*scene, 0);
    ASSERT_NE(mesh, nullptr);
    const mesh_c::triangle_c &t = mesh->elements.Head()->AsTriMesh()->triangles[0];
    // The engine's winding: the last two corners swapped.
    EXPECT_EQ(t.corners[0].point, &mesh->points[0]);
    EXPECT_EQ(t.corners[1].point, &mesh->points[2]);
    EXPECT_EQ(t.corners[2].point, &mesh->points[1]);
  }
}

TEST_F(gltf_f, FaceNormalsAgreeWithTheFilesNormalsAndMissingOnesAreComputed) {
  // A counter-clockwise triangle facing the format's +z has the normal (0, 0, 1) there and
  // (0, 0, -1) in the engine's axes; the face normal from the engine's winding must agree.
  gltf_maker_c maker;
  maker.MeshNode(triangle);
  std::unique_ptr<scene_c> scene = Load(maker);
  mesh_c *mesh = MeshAt(*scene, 0);
  const mesh_c::triangle_c &t = mesh->elements.Head()->AsTriMesh()->triangles[0];
  EXPECT_FLOAT_EQ(t.normal.z, -1.0f);
  for (int i = 0; i < 3; i++)
    EXPECT_FLOAT_EQ(mesh->points[i].normal.z, -1.0f);
}

TEST_F(gltf_f, MaterialsAndTheirPictures) {
  // A picture of 3 x 5 pixels is resized to 4 x 4; one with an alpha channel gives a blended
  // material's map its alpha. Pictures in a buffer view and in a data URI are served under the
  // file's name and their index.
  const std::string odd_rgb = PngBytes(3, 5, 3), rgba = PngBytes(4, 4, 4);
  struct {
    const char *name;
    json material;
    const char *source; // "view", "data" or "file"
    std::string picture;
    const char *dump; // what the material's description holds
    int32_t width, height;
    bool alpha;
  } cases[] = {
      {"rough plain",
       {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0, 1}}}}},
       "",
       "",
       "Smoothing\nColor: 0xff7f00\nDiffusion: 1\n",
       0,
       0,
       false},
      // Roughness 0.5: specularity 0.5, glossiness 2 + 126 x 0.25 = 33.5; metallic: highlights
      // in the colour; emissive gives the luminosity; double-sided.
      {"smooth metal",
       {{"pbrMetallicRoughness", {{"roughnessFactor", 0.5}, {"metallicFactor", 1}}},
        {"emissiveFactor", {0, 0.25, 0}},
        {"doubleSided", true}},
       "",
       "",
       "Double Sided\nSmoothing\nColor Highlights\nColor: 0xffffff\nLuminosity: 0.25\n"
       "Diffusion: 1\nSpecularity: 0.5\nGlossiness: 33.5\n",
       0,
       0,
       false},
      {"blend",
       {{"alphaMode", "BLEND"},
        {"pbrMetallicRoughness",
         {{"baseColorFactor", {1, 1, 1, 0.25}}, {"baseColorTexture", {{"index", 0}}}}}},
       "view",
       rgba,
       "Transparency: 0.75\n",
       4,
       4,
       true},
      {"opaque keeps no alpha",
       {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}},
       "data",
       rgba,
       "Color Map\n",
       4,
       4,
       false},
      {"resized file",
       {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}},
       "file",
       odd_rgb,
       "Color Map\n",
       4,
       4,
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gltf_maker_c maker;
    maker.MeshNode(triangle);
    maker.doc["meshes"][0]["primitives"][0]["material"] = 0;
    maker.doc["materials"] = {c.material};
    if (*c.source) {
      maker.doc["textures"] = {{{"source", 0}}};
      json image;
      if (std::string(c.source) == "view")
        image = {{"bufferView", maker.View(c.picture)}, {"mimeType", "image/png"}};
      else if (std::string(c.source) == "data")
        image = {{"uri", "data:image/png;base64," + Base64(c.picture)}};
      else
        image = {{"uri", "pictures/odd%20one.png"}};
      maker.doc["images"] = {image};
      files.files["pictures\\odd one.png"] = c.picture;
    }
    // A renderer of its own: the texture cache keeps what it made under a name.
    headless_renderer_c own;
    files.files["t.gltf"] = maker.Gltf();
    files.files["b.bin"] = maker.bin;
    std::unique_ptr<object_c> scene(OpenItem("t.gltf", &own));
    mesh_c *mesh = MeshAt(*dynamic_cast<scene_c *>(scene.get()), 0);
    std::ostringstream dump;
    mesh->elements.Head()->material.Dump(dump);
    EXPECT_TRUE(Has(dump.str(), c.dump)) << dump.str();
    const map_c *map = mesh->elements.Head()->material.color_map.get();
    ASSERT_EQ(map != nullptr, c.width > 0);
    if (map) {
      EXPECT_EQ(map->GetTexture()->GetWidth(), c.width);
      EXPECT_EQ(map->GetTexture()->GetHeight(), c.height);
      EXPECT_EQ(map->HasAlpha(), c.alpha);
    }
  }
}

TEST_F(gltf_f, InterleavedVerticesAndAMeshShownByTwoNodes) {
  // Positions and normals interleaved in one view of stride 24; the mesh is shown by two nodes,
  // each with a copy of its own, and each copy is placed by its node.
  gltf_maker_c maker;
  std::vector<float> interleaved;
  for (int i = 0; i < 3; i++) {
    interleaved.insert(interleaved.end(), triangle.begin() + 3 * i, triangle.begin() + 3 * i + 3);
    interleaved.insert(interleaved.end(), {0, 0, 1});
  }
  const int view = maker.View(gltf_maker_c::Bytes(interleaved), 24);
  const int positions = maker.Accessor(view, 5126, 3, "VEC3");
  const int normals = maker.Accessor(view, 5126, 3, "VEC3", 12);
  maker.doc["meshes"] = {
      {{"primitives", {{{"attributes", {{"POSITION", positions}, {"NORMAL", normals}}}}}}}};
  maker.Node({{"mesh", 0}});
  maker.Node({{"mesh", 0}, {"translation", {5, 0, 0}}});
  std::unique_ptr<scene_c> scene = Load(maker);
  ASSERT_EQ(scene->objects.Count(), 2);
  EXPECT_EQ(scene->CountPoints(), 6);
  EXPECT_EQ(scene->CountFaces(), 2);
  for (int k = 0; k < 2; k++) {
    SCOPED_TRACE(k);
    mesh_c *mesh = MeshAt(*scene, k);
    ASSERT_NE(mesh, nullptr);
    EXPECT_FLOAT_EQ(mesh->points[1].position.x, 1.0f);
    EXPECT_FLOAT_EQ(mesh->points[2].position.y, 1.0f);
    EXPECT_FLOAT_EQ(mesh->points[2].normal.z, -1.0f);
    EXPECT_FLOAT_EQ(mesh->position.x, 5.0f * k);
  }
}

TEST_F(gltf_f, MorphWeightsOfTheMeshOrTheNode) {
  // One target moving every point up by 2: the mesh's weight 0.5 lifts them by 1, the node's
  // weight 0.25, which takes precedence, by 0.5.
  for (bool node_weights : {false, true}) {
    SCOPED_TRACE(node_weights ? "node" : "mesh");
    gltf_maker_c maker;
    maker.MeshNode(triangle);
    maker.doc["meshes"][0]["primitives"][0]["targets"] = {
        {{"POSITION", maker.Floats({0, 2, 0, 0, 2, 0, 0, 2, 0}, "VEC3", 3)}}};
    maker.doc["meshes"][0]["weights"] = {0.5};
    if (node_weights)
      maker.doc["nodes"][0]["weights"] = {0.25};
    std::unique_ptr<scene_c> scene = Load(maker);
    EXPECT_FLOAT_EQ(MeshAt(*scene, 0)->points[1].position.y, node_weights ? 0.5f : 1.0f);
  }
}

TEST_F(gltf_f, SparseAccessorsReplaceTheirElements) {
  gltf_maker_c maker;
  maker.MeshNode(triangle);
  // The POSITION accessor gets a sparse substitution moving vertex 2 to (0, 5, 0).
  json &accessor = maker.doc["accessors"][0];
  const int indices = maker.View(std::string("\2\0", 2));
  const int values = maker.View(gltf_maker_c::Bytes(std::vector<float>{0, 5, 0}));
  accessor["sparse"] = {{"count", 1},
                        {"indices", {{"bufferView", indices}, {"componentType", 5123}}},
                        {"values", {{"bufferView", values}}}};
  std::unique_ptr<scene_c> scene = Load(maker);
  EXPECT_FLOAT_EQ(MeshAt(*scene, 0)->points[2].position.y, 5.0f);
}

TEST_F(gltf_f, AChildOfARotatedScaledParentLandsWhereTheMatricesSay) {
  // Parent: translated by (1, 2, 3), turned 90 degrees about y, scaled by 2. Child: at
  // (1, 0, 0). In the format's axes the child is at T + R(S (1, 0, 0)) = (1, 2, 3) + R (2, 0, 0);
  // the turn about y by 90 degrees takes +x to -z: (1, 2, 1). In the engine's axes: (1, 2, -1).
  const float s = std::sqrt(0.5f);
  for (bool matrix : {false, true}) {
    SCOPED_TRACE(matrix ? "matrix" : "translation, rotation, scale");
    gltf_maker_c maker;
    json parent = {{"children", {1}}};
    if (matrix)
      parent["matrix"] = {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1};
    else
      parent.update({{"translation", {1, 2, 3}}, {"rotation", {0, s, 0, s}}, {"scale", {2, 2, 2}}});
    maker.Node(parent);
    maker.Node({{"translation", {1, 0, 0}}});
    maker.doc["scenes"] = {{{"nodes", {0}}}};
    std::unique_ptr<scene_c> scene = Load(maker);
    ASSERT_EQ(scene->objects.Count(), 2);
    scene->UpdateItems(nullptr, nullptr);
    const vec3_c &at = scene->objects.Head()->Next()->world_position;
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 2.0f, 1e-5f);
    EXPECT_NEAR(at.z, -1.0f, 1e-5f);
  }
}

TEST_F(gltf_f, CamerasAndLights) {
  gltf_maker_c maker;
  maker.doc["cameras"] = {
      {{"type", "perspective"}, {"perspective", {{"yfov", 1.0}, {"znear", 0.1}}}}};
  maker.doc["extensionsUsed"] = {"KHR_lights_punctual"};
  maker.doc["extensions"] = {
      {"KHR_lights_punctual",
       {{"lights",
         {{{"type", "directional"}, {"intensity", 2.0}},
          {{"type", "point"}, {"intensity", 54.35}, {"range", 10.0}, {"color", {1, 0, 0}}},
          {{"type", "spot"}, {"spot", {{"outerConeAngle", 0.5}}}}}}}}};
  maker.Node({{"camera", 0}});
  for (int i = 0; i < 3; i++)
    maker.Node({{"extensions", {{"KHR_lights_punctual", {{"light", i}}}}}});
  std::unique_ptr<scene_c> scene = Load(maker);
  ASSERT_EQ(scene->cameras.Count(), 1);
  EXPECT_NEAR(scene->cameras.Head()->zoom, 1.0 / std::tan(0.5), 1e-5);
  ASSERT_EQ(scene->lights.Count(), 3);
  light_c *light = scene->lights.Head();
  struct {
    int32_t kind;
    float intensity; // lux as they are; candela x 4 pi / 683
    float range, cone;
  } cases[] = {
      {light_c::LIGHT_DISTANT, 2.0f, 0, 0},
      {light_c::LIGHT_POINT, 1.0f, 10, 0},
      {light_c::LIGHT_SPOT, float(4 * M_PI / 683), 0, 0.5f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(light->GetName());
    EXPECT_TRUE(light->flags & c.kind);
    EXPECT_NEAR(light->intensity, c.intensity, 1e-3f * c.intensity);
    EXPECT_FLOAT_EQ(light->range, c.range);
    EXPECT_FLOAT_EQ(light->cone_angle, c.cone);
    light = light->Next();
  }
}

TEST_F(gltf_f, SamplerInterpolationsAtAndBetweenKeys) {
  // Keys at 0 s and 2 s for x: 0 and 10.
  struct {
    const char *interpolation;
    std::vector<float> output; // per key; cubic: in-tangent, value, out-tangent
    float at_0, at_half, at_1, at_2, at_3;
  } cases[] = {
      {"LINEAR", {0, 0, 0, 10, 0, 0}, 0, 2.5f, 5, 10, 10},
      {"STEP", {0, 0, 0, 10, 0, 0}, 0, 0, 0, 10, 10},
      // Tangents 0: the Hermite curve 3s^2 - 2s^3 of the values; s = 1/4 gives 0.15625.
      {"CUBICSPLINE",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0},
       0,
       1.5625f,
       5,
       10,
       10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.interpolation);
    gltf_maker_c maker;
    tinygltf::Model model;
    gltf_reader_c reader(model, "t");
    tinygltf::Accessor input, output;
    tinygltf::BufferView input_view, output_view;
    tinygltf::Buffer buffer;
    const std::vector<float> times = {0, 2};
    buffer.data.resize((times.size() + c.output.size()) * 4);
    std::memcpy(buffer.data.data(), times.data(), 8);
    std::memcpy(buffer.data.data() + 8, c.output.data(), c.output.size() * 4);
    input_view.buffer = output_view.buffer = 0;
    input_view.byteLength = 8;
    output_view.byteOffset = 8;
    output_view.byteLength = c.output.size() * 4;
    input = {};
    input.bufferView = 0, input.componentType = 5126, input.count = 2;
    input.type = TINYGLTF_TYPE_SCALAR;
    output.bufferView = 1, output.componentType = 5126, output.count = c.output.size() / 3;
    output.type = TINYGLTF_TYPE_VEC3;
    model.buffers = {buffer};
    model.bufferViews = {input_view, output_view};
    model.accessors = {input, output};
    tinygltf::AnimationSampler sampler;
    sampler.input = 0, sampler.output = 1, sampler.interpolation = c.interpolation;
    track_c track;
    gltf_channel_c channel(reader, sampler, gltf_channel_c::PATH_TRANSLATION, &track, nullptr, 30);
    const float expected[] = {c.at_0, c.at_half, c.at_1, c.at_2, c.at_3};
    const float seconds[] = {0, 0.5f, 1, 2, 3};
    for (int i = 0; i < 5; i++) {
      channel.evaluate(seconds[i] * 30);
      EXPECT_NEAR(track.position.x, expected[i], 1e-4f) << seconds[i] << " s";
    }
  }
}

TEST_F(gltf_f, RotationsTurnAlongTheShorterArc) {
  // Half way between no turn and 90 degrees about the format's y: 45 degrees, which is a
  // heading of -45 degrees in the engine's axes (the turn's axis keeps y, its sense flips).
  gltf_maker_c maker;
  const float s = std::sqrt(0.5f);
  const int times = maker.Floats({0, 1}, "SCALAR", 1);
  const int turns = maker.Floats({0, 0, 0, 1, 0, s, 0, s}, "VEC4", 4);
  maker.Node({{"name", "turned"}});
  json animation;
  animation["samplers"] = json::array({{{"input", times}, {"output", turns}}});
  animation["channels"] =
      json::array({{{"sampler", 0}, {"target", {{"node", 0}, {"path", "rotation"}}}}});
  maker.doc["animations"] = json::array({animation});
  std::unique_ptr<scene_c> scene = Load(maker);
  ASSERT_EQ(scene->clocks.Count(), 1);
  for (float seconds : {0.5f, 10.5f}) {
    SCOPED_TRACE(seconds);
    // The animation repeats every second; the scene's time runs on, 30 frames a second.
    EXPECT_TRUE(scene->SetTime(seconds));
    scene->EvaluateClocks();
    EXPECT_NEAR(scene->objects.Head()->heading, -float(M_PI / 4), 1e-5f);
    EXPECT_FLOAT_EQ(scene->GetSceneTime(), seconds * 30);
  }
}

TEST_F(gltf_f, PointsAndSkinsWarnOnceAndTheDefaultSceneIsShown) {
  gltf_maker_c maker;
  maker.MeshNode(triangle, 0); // points: left out
  maker.MeshNode(triangle, 0);
  maker.doc["nodes"][1]["skin"] = 0;
  maker.doc["nodes"][0]["skin"] = 0;
  maker.doc["skins"] = {{{"joints", {0}}}};
  maker.Node({{"name", "other scene"}});
  maker.doc["scenes"] = {{{"nodes", {2}}}, {{"nodes", {0, 1}}}};
  maker.doc["scene"] = 1;
  std::string warnings;
  std::unique_ptr<scene_c> scene;
  {
    report_channel_c channel;
    channel.buffer = &warnings;
    warning_channel_scope_c installed(channel);
    scene = Load(maker);
  }
  EXPECT_EQ(warnings, "*** K7R Warning [t.gltf]: Point primitives are not drawn!\n"
                      "*** K7R Warning [t.gltf]: Skins are drawn in their bind pose!\n");
  EXPECT_EQ(scene->objects.Count(), 2);
  EXPECT_EQ(scene->CountFaces(), 0);
}

TEST_F(gltf_f, ErrorsOfMalformedFiles) {
  gltf_maker_c good;
  good.MeshNode(triangle);
  const std::string bin = good.bin;
  auto with = [&](auto change) {
    gltf_maker_c maker = good;
    change(maker.doc);
    return maker.Gltf();
  };
  struct {
    const char *name;
    std::string file;
    std::string bin;
    std::string error;
  } cases[] = {
      {"not JSON", "{\"asset\": {\"version\": \"2.0\"}", bin, "K7R|t.gltf|Unknown file format!"},
      {"version 1", R"({"asset": {"version": "1.0"}})", bin, "K7R|t.gltf|Unknown file format!"},
      // Nesting that would exhaust the stack of a recursive reader is refused before reading.
      {"nested too deep",
       R"({"asset": {"version": "2.0"}, "extras": )" + std::string(100000, '[') +
           std::string(100000, ']') + "}",
       bin, "K7R|t.gltf|Unknown file format!"},
      {"wrong type", with([](json &d) { d["accessors"][0]["componentType"] = "float"; }), bin,
       "K7R|t.gltf|Invalid glTF file!"},
      {"required extension",
       with([](json &d) { d["extensionsRequired"] = {"KHR_draco_mesh_compression"}; }), bin,
       "K7R|t.gltf|Unsupported glTF extension KHR_draco_mesh_compression!"},
      {"missing buffer", good.Gltf(), "", "FSHELL|b.bin|File does not exist!"},
      {"buffer file too short", good.Gltf(), bin.substr(0, bin.size() - 1),
       "K7R|t.gltf|Unexpected end of file!"},
      {"padded buffer file", good.Gltf(), bin + std::string(4, '\0'), "no error"},
      {"view past its buffer", with([](json &d) { d["bufferViews"][0]["byteLength"] = 400; }), bin,
       "K7R|t.gltf|Unexpected end of file!"},
      {"accessor past its view", with([](json &d) { d["accessors"][0]["count"] = 4; }), bin,
       "K7R|t.gltf|Unexpected end of file!"},
      {"accessor index",
       with([](json &d) { d["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 7; }), bin,
       "K7R|t.gltf|Index out of range!"},
      {"mesh index", with([](json &d) { d["nodes"][0]["mesh"] = 3; }), bin,
       "K7R|t.gltf|Index out of range!"},
      {"zeros beyond the file", with([](json &d) {
         d["accessors"][0].erase("bufferView");
         d["accessors"][0]["count"] = 1000000;
       }),
       bin, "K7R|t.gltf|Out of memory!"},
      {"wrong accessor type", with([](json &d) { d["accessors"][0]["type"] = "VEC2"; }), bin,
       "K7R|t.gltf|Invalid accessor!"},
      {"stride too small", with([](json &d) { d["bufferViews"][0]["byteStride"] = 4; }), bin,
       "K7R|t.gltf|Invalid accessor!"},
      {"vertex index", with([](json &d) {
         d["bufferViews"].push_back({{"buffer", 0}, {"byteLength", 4}});
         d["accessors"].push_back(
             {{"bufferView", 1}, {"componentType", 5121}, {"count", 3}, {"type", "SCALAR"}});
         d["meshes"][0]["primitives"][0]["indices"] = 1;
       }),
       std::string("\0\1\7\0", 4) + bin.substr(4), "K7R|t.gltf|Index out of range!"},
      {"cycle", with([](json &d) {
         d["nodes"] = {{{"children", {1}}}, {{"children", {0}}}};
         d["scenes"] = {{{"nodes", {0}}}};
       }),
       bin, "K7R|t.gltf|Node hierarchy has a cycle!"},
      {"two parents", with([](json &d) {
         d["nodes"] = {{{"children", {2}}}, {{"children", {2}}}, json::object()};
         d["scenes"] = {{{"nodes", {0, 1}}}};
       }),
       bin, "K7R|t.gltf|Invalid glTF file!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.file, c.bin), c.error);
  }
}

TEST_F(gltf_f, BinaryFilesAreCheckedAgainstTheirOwnSizes) {
  gltf_maker_c maker;
  maker.MeshNode(triangle);
  const std::string glb = maker.Glb();
  files.files["t.glb"] = glb;
  std::unique_ptr<object_c> item(OpenItem("t.glb", &renderer));
  EXPECT_EQ(item->CountFaces(), 1);
  gltf_maker_c deep;
  deep.doc["extras"] = json::array();
  json *inner = &deep.doc["extras"];
  for (int i = 0; i < 100; i++)
    inner = &(*inner)[0];
  files.files["deep.glb"] = deep.Glb();
  EXPECT_EQ(FatalErrorOf([&] { delete OpenItem("deep.glb", &renderer); }),
            "K7R|deep.glb|Invalid glTF file!");
  // Every cut of the file ends in an error of the engine, never a read past its end.
  for (size_t size = 4; size < glb.size(); size++) {
    files.files["t.glb"] = glb.substr(0, size);
    EXPECT_NE(FatalErrorOf([&] { delete OpenItem("t.glb", &renderer); }), "no error") << size;
  }
}

// --- the real files ---

// "Points: p\nFaces: f\nMaterials: m\n" as the file's JSON gives them for the nodes of its
// scene: every mesh node's primitives, their POSITION counts, their indices / 3.
std::string CountsOf(const std::string &gltf_text) {
  const json doc = json::parse(gltf_text);
  size_t points = 0, faces = 0, materials = 0;
  for (const json &node : doc["nodes"]) {
    if (!node.contains("mesh"))
      continue;
    for (const json &primitive : doc["meshes"][node["mesh"].get<int>()]["primitives"]) {
      points +=
          doc["accessors"][primitive["attributes"]["POSITION"].get<int>()]["count"].get<size_t>();
      faces += doc["accessors"][primitive["indices"].get<int>()]["count"].get<size_t>() / 3;
      materials++;
    }
  }
  return "Points: " + std::to_string(points) + "\nFaces: " + std::to_string(faces) +
         "\nMaterials: " + std::to_string(materials) + "\n";
}

// The JSON chunk of a binary file.
std::string JsonChunk(const std::string &glb) {
  uint32_t length;
  std::memcpy(&length, glb.data() + 12, 4);
  return glb.substr(20, length);
}

// A count of `assimp info` (a third-party reader) for the file, -1 when it gives none.
int AssimpCount(const std::string &path, const std::string &label) {
  FILE *pipe = popen(("assimp info '" + path + "' 2>/dev/null").c_str(), "r");
  if (!pipe)
    return -1;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, n);
  pclose(pipe);
  const size_t at = text.find("\n" + label + ":");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size() + 2);
}

TEST(gltf_real_files, FilesLoadWithTheCountsOfTheirJson) {
  struct {
    const char *folder, *name;
    bool binary;
  } cases[] = {
      {"BoxTextured-glTF", "BoxTextured.gltf", false},
      {"BoxTextured-glTF-Binary", "BoxTextured.glb", true},
      {"AnimatedMorphCube-glTF", "AnimatedMorphCube.gltf", false},
  };
  demo_run_c demo;
  for (const auto &c : cases) {
    for (const auto &entry : std::filesystem::directory_iterator(fixtures + c.folder))
      demo.Write(std::string(c.folder) + "\\" + entry.path().filename().string(),
                 ReadFileBytes(entry.path().string()));
  }
  demo.Pack();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = ReadFileBytes(fixtures + c.folder + "/" + c.name);
    const std::string counts = CountsOf(c.binary ? JsonChunk(bytes) : bytes);
    if (std::system("command -v assimp >/dev/null") == 0) {
      const std::string path = fixtures + c.folder + "/" + c.name;
      EXPECT_TRUE(Has(counts, "Points: " + std::to_string(AssimpCount(path, "Vertices")) + "\n"));
      EXPECT_TRUE(Has(counts, "Faces: " + std::to_string(AssimpCount(path, "Faces")) + "\n"));
      EXPECT_TRUE(
          Has(counts, "Materials: " + std::to_string(AssimpCount(path, "Materials")) + "\n"));
    }
    dump_result_c result = demo.Dump(std::string(c.folder) + "\\" + c.name);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(Has(result.output, counts)) << result.output << "\nexpected\n" << counts;
  }
}

// The floats of a tightly packed float accessor of a text file's buffer.
std::vector<float> AccessorFloats(const json &doc, const std::string &bin, int index) {
  const json &accessor = doc["accessors"][index];
  const json &view = doc["bufferViews"][accessor["bufferView"].get<int>()];
  static const std::map<std::string, size_t> sizes = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}};
  std::vector<float> values(accessor["count"].get<size_t>() *
                            sizes.at(accessor["type"].get<std::string>()));
  std::memcpy(values.data(),
              bin.data() + view.value("byteOffset", 0) + accessor.value("byteOffset", 0),
              values.size() * 4);
  return values;
}

TEST(gltf_real_files, TheMorphCubeMorphsWithItsWeights) {
  const std::string folder = fixtures + "AnimatedMorphCube-glTF/";
  memory_files_c files;
  files.files["cube.gltf"] = ReadFileBytes(folder + "AnimatedMorphCube.gltf");
  files.files["AnimatedMorphCube.bin"] = ReadFileBytes(folder + "AnimatedMorphCube.bin");
  const std::string &bin = files.files["AnimatedMorphCube.bin"];
  headless_renderer_c renderer;
  std::unique_ptr<scene_c> scene(dynamic_cast<scene_c *>(OpenItem("cube.gltf", &renderer)));
  ASSERT_TRUE(scene);
  mesh_c *mesh = dynamic_cast<mesh_c *>(scene->objects.Head());
  ASSERT_TRUE(mesh);
  // The file's own numbers: base positions, the two targets' displacements, and the weight
  // keys of its one channel (two weights per key).
  const json doc = json::parse(files.files["cube.gltf"]);
  const json &primitive = doc["meshes"][0]["primitives"][0];
  const std::vector<float> base = AccessorFloats(doc, bin, primitive["attributes"]["POSITION"]);
  const std::vector<float> d0 = AccessorFloats(doc, bin, primitive["targets"][0]["POSITION"]);
  const std::vector<float> d1 = AccessorFloats(doc, bin, primitive["targets"][1]["POSITION"]);
  const json &sampler = doc["animations"][0]["samplers"][0];
  const std::vector<float> times = AccessorFloats(doc, bin, sampler["input"]);
  const std::vector<float> weights = AccessorFloats(doc, bin, sampler["output"]);
  ASSERT_EQ(mesh->point_count, int32_t(base.size() / 3));
  for (size_t key : {size_t(0), size_t(45), size_t(90), times.size() - 1}) {
    SCOPED_TRACE(key);
    scene->SetTime(times[key]);
    scene->EvaluateClocks();
    const float w0 = weights[2 * key], w1 = weights[2 * key + 1];
    for (int32_t i = 0; i < mesh->point_count; i++) {
      const vec3_c &p = mesh->points[i].position;
      const size_t k = size_t(3 * i);
      EXPECT_NEAR(p.x, base[k] + w0 * d0[k] + w1 * d1[k], 1e-5f);
      EXPECT_NEAR(p.y, base[k + 1] + w0 * d0[k + 1] + w1 * d1[k + 1], 1e-5f);
      EXPECT_NEAR(p.z, -(base[k + 2] + w0 * d0[k + 2] + w1 * d1[k + 2]), 1e-5f);
    }
  }
}

TEST(gltf_real_files, ACapturedFrameShowsTheBoxsPictureTheRightWayRound) {
  demo_run_c demo;
  demo.Write("box.glb", ReadFileBytes(fixtures + "BoxTextured-glTF-Binary/BoxTextured.glb"));
  player_result_c result = demo.CaptureScene("box.glb", "0.2");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  const std::string frame = ReadFileBytes(demo.Path("out/000001.png"));
  ASSERT_FALSE(frame.empty());
  // The file has no camera and no light: the camera made for it looks at the face that turns
  // to the format's +z, under white ambient light. That face's corners have v = 0 at the top
  // and u = 3 on the right, 4 on the left: the picture stands upright (the blue sky above the
  // green hills) and runs right to left, so its sun, at the upper right of the picture, shows
  // at the upper left of the face. The face spans about x 190..450, y 110..370 of 640 x 480.
  struct {
    const char *name;
    int x, y;
    bool (*expected)(uint8_t r, uint8_t g, uint8_t b);
  } cases[] = {
      {"sky", 380, 150, [](uint8_t r, uint8_t, uint8_t b) { return b > 180 && r < 150; }},
      {"hills", 320, 320,
       [](uint8_t r, uint8_t g, uint8_t b) { return g > 100 && b < 80 && r < 130; }},
      {"sun", 280, 183,
       [](uint8_t r, uint8_t g, uint8_t b) { return r > 220 && g > 220 && b > 220; }},
      {"no sun on the right", 360, 183,
       [](uint8_t r, uint8_t, uint8_t b) { return b > 180 && r < 150; }},
      {"background", 5, 5, [](uint8_t r, uint8_t g, uint8_t b) { return r + g + b == 0; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t color = FramePixel(frame, c.x, c.y);
    const uint8_t rgb[3] = {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)};
    EXPECT_TRUE(c.expected(rgb[0], rgb[1], rgb[2]))
        << int(rgb[0]) << ' ' << int(rgb[1]) << ' ' << int(rgb[2]);
  }
}

// The mean column of the lit pixels of a captured frame; -1 when none is lit.
double LitColumn(const std::string &png) {
  image_c image;
  DecodeFrame(png, image);
  double sum = 0;
  int count = 0;
  for (int y = 0; y < image.height; y++)
    for (int x = 0; x < image.width; x++) {
      const uint8_t *p = PixelOf(image, x, y);
      if (p[0] + p[1] + p[2] > 300) {
        sum += x;
        count++;
      }
    }
  return count ? sum / count : -1;
}

TEST(gltf_capture, AnObjectMovedByATranslationChannelIsWhereTheChannelPutsIt) {
  // A white square, 0.2 wide, moved along x from -1 at 0 s to 1 at 2 s, seen by the file's own
  // camera from 5 in front (the format's +z). At 10 fps frame n shows 0.1 n seconds.
  gltf_maker_c maker;
  const std::vector<float> square = {-0.1f, -0.1f, 0, 0.1f, -0.1f, 0, 0.1f,  0.1f, 0,
                                     -0.1f, -0.1f, 0, 0.1f, 0.1f,  0, -0.1f, 0.1f, 0};
  maker.MeshNode(square);
  maker.Node({{"camera", 0}, {"translation", {0, 0, 5}}});
  maker.doc["cameras"] = {
      {{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}}};
  maker.doc["scenes"] = {{{"nodes", {0, 1}}}};
  const int times = maker.Floats({0, 2}, "SCALAR", 1);
  const int moves = maker.Floats({-1, 0, 0, 1, 0, 0}, "VEC3", 3);
  json animation;
  animation["samplers"] = json::array({{{"input", times}, {"output", moves}}});
  animation["channels"] =
      json::array({{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}}});
  maker.doc["animations"] = json::array({animation});

  std::string first[3];
  for (int run = 0; run < 2; run++) {
    SCOPED_TRACE(run);
    demo_run_c demo;
    demo.Write("moving.glb", maker.Glb());
    player_result_c result = demo.CaptureScene("moving.glb", "1.05");
    ASSERT_EQ(result.exit_code, 0) << result.errors;
    const char *frames[3] = {"out/000000.png", "out/000005.png", "out/000010.png"};
    double column[3];
    for (int i = 0; i < 3; i++) {
      const std::string frame = ReadFileBytes(demo.Path(frames[i]));
      ASSERT_FALSE(frame.empty()) << frames[i];
      column[i] = LitColumn(frame);
      if (run == 0)
        first[i] = frame;
      else
        EXPECT_EQ(frame, first[i]) << frames[i] << " differs from the first capture";
    }
    // At 0 s, 0.5 s and 1 s the square is at x = -1, -0.5 and 0: left of the centre by a
    // distance in proportion, then in the middle of the 640 pixels.
    EXPECT_NEAR(column[2], 319.5, 1.0);
    EXPECT_LT(column[0], column[1]);
    EXPECT_NEAR(column[2] - column[0], 2 * (column[2] - column[1]), 1.5);
  }
}

} // namespace
