// The keyframer part of 3D Studio files written in the test: every track type at and between
// its keys with the spline parameters and eases, rotation keys accumulated, repeating tracks,
// the hierarchy, pivots, instances and local matrices, camera targets, the clock, and files
// that do not hold together.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "loaders/load3ds.h"
#include "loaders/open_item.h"
#include "scene/quaternion.h"
#include "scene/scene.h"
#include "tests/loaders/studio_bytes.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"

namespace {

const char *end_of_file = "K7R|scene.3ds|Unexpected end of file!";
const float pi = 3.14159265f;
const uint16_t none = 0xFFFF;

// The triangle (1, 2, 3), (2, 2, 3), (1, 3, 3) of the object "Tri", with the mesh's further
// children.
chunk3ds_c Triangle(std::vector<chunk3ds_c> more = {}) {
  more.insert(more.begin(), Faces({{0, 1, 2, 0}}));
  more.insert(more.begin(), Points({{1, 2, 3}, {2, 2, 3}, {1, 3, 3}}));
  return NamedObject("Tri", {TriangleMesh(more)});
}

chunk3ds_c Position(const std::vector<key3ds_c> &keys, uint16_t flags = 0) {
  return Track(0xB020, keys, flags);
}

chunk3ds_c Pivot(float x, float y, float z) { return {0xB013, LeFloat3(x, y, z), {}}; }

chunk3ds_c Instance(const std::string &name) { return {0xB011, ZeroEnded(name), {}}; }

class load3ds_keyframer_f : public ::testing::Test {
protected:
  std::unique_ptr<scene_c> Load(const std::string &bytes) {
    files.files["scene.3ds"] = bytes;
    std::unique_ptr<scene_c> scene(new scene_c("scene.3ds"));
    LoadInto(scene.get(), "scene.3ds", nullptr);
    scene->Prepare();
    return scene;
  }
  std::unique_ptr<scene_c> Load(const chunk3ds_c &file) { return Load(file.Bytes()); }

  std::string ErrorOf(const std::string &bytes) {
    return FatalErrorOf([&] { Load(bytes); });
  }

  // The scene's clock at the frame, and every item updated.
  static void Show(scene_c &scene, float frame) {
    frame_clock_c *clock = scene.clocks.Head();
    ASSERT_NE(clock, nullptr);
    clock->current_frame = frame;
    clock->Evaluate();
    scene.UpdateItems(nullptr, nullptr);
  }

  template <class list_t> static auto *Named(const list_t &list, const char *name) {
    for (auto *item = list.Head(); item; item = item->Next())
      if (std::string(item->GetName()) == name)
        return item;
    ADD_FAILURE() << "no item " << name;
    return list.Head();
  }

  memory_files_c files;
};

void ExpectPoint(const vec3_c &actual, const vec3_c &expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4);
  EXPECT_NEAR(actual.y, expected.y, 1e-4);
  EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

TEST_F(load3ds_keyframer_f, EveryTrackAtAndBetweenItsKeys) {
  const chunk3ds_c keyframer =
      Keyframer(0, 20,
                {Node(0xB002, 0, "Tri", none,
                      {// Eased from its first key (bit 4): at the middle a quarter of the way.
                       Position({{0, 0x10, {1}, {0, 0, 0}}, {10, 0, {}, {10, 20, 30}}}),
                       Track(0xB022, {{0, 0, {}, {1, 1, 1}}, {10, 0, {}, {3, 5, 7}}})}),
                 Node(0xB003, 1, "Eye", none,
                      {Track(0xB023, {{0, 0, {}, {90}}, {10, 0, {}, {30}}}),
                       Track(0xB024, {{0, 0, {}, {0}}, {10, 0, {}, {90}}})}),
                 Node(0xB007, 2, "Lamp", none,
                      {Track(0xB025, {{0, 0, {}, {1, 0, 0}}, {10, 0, {}, {0, 1, 0}}}),
                       Track(0xB027, {{0, 0, {}, {10}}, {10, 0, {}, {30}}}),
                       Track(0xB028, {{0, 0, {}, {20}}, {10, 0, {}, {60}}})}),
                 // Tension 1 at every key (bit 0): no tangents, the Hermite ends alone.
                 Node(0xB002, 3, "$$$DUMMY", none,
                      {Instance("Tense"), Position({{0, 1, {1}, {0, 0, 0}},
                                                    {10, 1, {1}, {10, 0, 0}},
                                                    {20, 1, {1}, {0, 0, 0}}})})});
  std::unique_ptr<scene_c> scene = Load(AnimatedFile(
      {Triangle(), NamedObject("Eye", {Camera({0, -10, 0}, {0, 0, 0}, 0, 48)}),
       NamedObject(
           "Lamp",
           {Light(0, 0, 0, {{0x4610, LeFloat3(0, 10, 0) + LeFloat(10) + LeFloat(20), {}}})})},
      keyframer));
  object_c &tri = *Named(scene->objects, "Tri");
  object_c &tense = *Named(scene->objects, "Tense");
  camera_c &eye = *scene->cameras.Head();
  light_c &lamp = *scene->lights.Head();
  auto zoom = [](float degrees) { return (4.0f / 3.0f) / std::tan(degrees * pi / 360); };
  struct {
    const char *what;
    float frame;
    std::function<float()> value;
    float expected;
  } cases[] = {
      {"position x at the first key", 0, [&] { return tri.position.x; }, 0},
      {"position, eased, y from the file's z", 5, [&] { return tri.position.y; }, 7.5f},
      {"position z from the file's y", 5, [&] { return tri.position.z; }, 5},
      {"position at the last key", 10, [&] { return tri.position.y; }, 30},
      {"position held after the last key", 15, [&] { return tri.position.x; }, 10},
      {"scale x between the keys", 5, [&] { return tri.scale.x; }, 2},
      {"scale y from the file's z", 5, [&] { return tri.scale.y; }, 4},
      {"field of view at the first key", 0, [&] { return eye.zoom; }, zoom(90)},
      {"field of view between the keys, interpolated in degrees", 5, [&] { return eye.zoom; },
       zoom(60)},
      {"field of view at the last key", 10, [&] { return eye.zoom; }, zoom(30)},
      {"roll, mirrored", 5, [&] { return eye.bank; }, -pi / 4},
      {"colour red", 5, [&] { return lamp.color.x; }, 0.5f},
      {"colour green", 10, [&] { return lamp.color.y; }, 1},
      {"falloff as the cone angle", 5, [&] { return lamp.cone_angle; }, 40 * pi / 180},
      {"tension 1 at a quarter of a segment", 2.5f, [&] { return tense.position.x; },
       10 * (3 * 0.0625f - 2 * 0.015625f)},
      {"tension 1 at the middle key", 10, [&] { return tense.position.x; }, 10},
      {"tension 1 past the middle key", 17.5f, [&] { return tense.position.x; },
       10 * (3 * 0.0625f - 2 * 0.015625f)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Show(*scene, c.frame);
    EXPECT_NEAR(c.value(), c.expected, 1e-5);
  }
}

TEST_F(load3ds_keyframer_f, RotationKeysAccumulateAndTurnAsRotations) {
  // The file's z is the engine's y, its x the engine's x. Each key turns on from the one before.
  // Tension 1 (spline bit 0) leaves no tangents: the spline runs along each key's own turn.
  const chunk3ds_c keyframer = Keyframer(
      0, 40,
      {Node(0xB002, 0, "$$$DUMMY", none,
            {Instance("Turn"), Track(0xB021,
                                     {{0, 1, {1}, {0, 0, 0, 1}},
                                      {10, 1, {1}, {pi / 2, 0, 0, 1}},
                                      {20, 1, {1}, {pi / 2, 1, 0, 0}}},
                                     2)}), // repeats
       // Three quarters of a turn is the same rotation as a quarter the other way.
       Node(0xB002, 1, "$$$DUMMY", none,
            {Instance("Short"),
             Track(0xB021, {{0, 0, {}, {0, 0, 0, 1}}, {10, 0, {}, {1.5f * pi, 0, 0, 1}}})})});
  std::unique_ptr<scene_c> scene = Load(AnimatedFile({}, keyframer));
  object_c &turn = *Named(scene->objects, "Turn");
  object_c &shortest = *Named(scene->objects, "Short");
  const vec3_c y(0, 1, 0), x(1, 0, 0);
  const quat_c quarter_y = quat_c::FromAxisAngle(y, pi / 2);
  const float smooth_quarter = 3 * 0.0625f - 2 * 0.015625f; // the Hermite ends at a quarter
  struct {
    const char *what;
    object_c &object;
    float frame;
    quat_c expected;
  } cases[] = {
      {"the first key", turn, 0, quat_c()},
      {"a quarter of the way to the second key", turn, 2.5f,
       quat_c::FromAxisAngle(y, smooth_quarter * pi / 2)},
      {"half way to the second key", turn, 5, quat_c::FromAxisAngle(y, pi / 4)},
      {"the second key", turn, 10, quarter_y},
      {"half way on about x, after the turn about y", turn, 15,
       Then(quarter_y, quat_c::FromAxisAngle(x, pi / 4))},
      {"the last key", turn, 20, Then(quarter_y, quat_c::FromAxisAngle(x, pi / 2))},
      {"repeated", turn, 25, quat_c::FromAxisAngle(y, pi / 4)},
      {"the short way", shortest, 5, quat_c::FromAxisAngle(y, -pi / 4)},
      {"held after the last key", shortest, 15, quat_c::FromAxisAngle(y, -pi / 2)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Show(*scene, c.frame);
    mat34_c actual, expected;
    actual.SetRotation(c.object.heading, c.object.pitch, c.object.bank);
    c.expected.ToMatrix(expected);
    for (int i = 0; i < 9; i++)
      EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5) << i;
  }
}

TEST_F(load3ds_keyframer_f, RotationSplinesFollowTensionContinuityBiasAndLoops) {
  // Turns about one axis (the file's z, the engine's y) add up like numbers, so the rotation
  // spline gives the angle of the scalar Kochanek-Bartels spline through the summed angles.
  auto about_y = [](uint32_t frame, uint16_t spline, std::vector<float> parameters, float angle) {
    return key3ds_c{frame, spline, parameters, {angle, 0, 0, 1}};
  };
  auto node = [&](uint16_t number, const char *name, std::vector<key3ds_c> keys, uint16_t flags) {
    return Node(0xB002, number, "$$$DUMMY", none, {Instance(name), Track(0xB021, keys, flags)});
  };
  // Angles 0, pi/2, pi/2 at frames 0, 10, 20.
  const std::vector<key3ds_c> rise_and_hold = {about_y(0, 0, {}, 0), about_y(10, 0, {}, pi / 2),
                                               about_y(20, 0, {}, 0)};
  // Angles 0, pi/2, 0: a track that ends where it starts.
  const std::vector<key3ds_c> there_and_back = {about_y(0, 0, {}, 0), about_y(10, 0, {}, pi / 2),
                                                about_y(20, 0, {}, -pi / 2)};
  std::vector<key3ds_c> biased = rise_and_hold;
  biased[1] = about_y(10, 4, {0.5f}, pi / 2); // bias 0.5 (spline bit 2)
  const chunk3ds_c keyframer =
      Keyframer(0, 40,
                {node(0, "Plain", rise_and_hold, 0), node(1, "Biased", biased, 0),
                 node(2, "Repeats", there_and_back, 2), node(3, "Loops", there_and_back, 3)});
  std::unique_ptr<scene_c> scene = Load(AnimatedFile({}, keyframer));
  // Hermite weights at the middle and at a quarter of a segment: p0, p1, outgoing, incoming.
  const float half[] = {0.5f, 0.5f, 0.125f, -0.125f};
  const float quarter[] = {0.84375f, 0.15625f, 0.140625f, -0.046875f};
  const float three_quarters[] = {0.15625f, 0.84375f, 0.046875f, -0.140625f};
  auto hermite = [](const float *h, float p0, float p1, float m0, float m1) {
    return h[0] * p0 + h[1] * p1 + h[2] * m0 + h[3] * m1;
  };
  struct {
    const char *what;
    const char *name;
    float frame;
    float angle;
  } cases[] = {
      // The first key's tangent is its segment's turn, the middle key's the mean of its two
      // segments' turns (each scaled to its segment: spacings are equal here).
      {"plain, first segment", "Plain", 5, hermite(half, 0, pi / 2, pi / 2, pi / 4)},
      {"plain, second segment", "Plain", 15, hermite(half, pi / 2, pi / 2, pi / 4, 0)},
      // Bias 0.5 weighs the turn before the key by 1.5, the one after by 0.5.
      {"biased, arriving", "Biased", 5, hermite(half, 0, pi / 2, pi / 2, 0.5f * 1.5f * pi / 2)},
      {"biased, leaving", "Biased", 15, hermite(half, pi / 2, pi / 2, 0.5f * 1.5f * pi / 2, 0)},
      // Repeating, the ends keep their one-sided tangents; looping, the first key's neighbour
      // before it is the key before the last, and its tangent is 0 here.
      {"repeating, first segment", "Repeats", 2.5f, hermite(quarter, 0, pi / 2, pi / 2, 0)},
      {"repeating, once more", "Repeats", 22.5f, hermite(quarter, 0, pi / 2, pi / 2, 0)},
      {"looping, first segment", "Loops", 2.5f, hermite(quarter, 0, pi / 2, 0, 0)},
      {"looping, once more", "Loops", 22.5f, hermite(quarter, 0, pi / 2, 0, 0)},
      {"looping, last segment", "Loops", 17.5f, hermite(three_quarters, pi / 2, 0, 0, 0)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Show(*scene, c.frame);
    const object_c &object = *Named(scene->objects, c.name);
    mat34_c actual, expected;
    actual.SetRotation(object.heading, object.pitch, object.bank);
    quat_c::FromAxisAngle(vec3_c(0, 1, 0), c.angle).ToMatrix(expected);
    for (int i = 0; i < 9; i++)
      EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5) << i;
  }
}

TEST_F(load3ds_keyframer_f, NodesPlaceMeshesByPivotParentsAndInstances) {
  // The mesh's own space has its origin at the file's (1, 2, 3): its points there are (0, 0, 0),
  // (1, 0, 0) and (0, 1, 0), the engine's (0, 0, 0), (1, 0, 0) and (0, 0, 1).
  const chunk3ds_c local = {
      0x4160, LeFloat3(1, 0, 0) + LeFloat3(0, 1, 0) + LeFloat3(0, 0, 1) + LeFloat3(1, 2, 3), {}};
  const chunk3ds_c keyframer = Keyframer(
      0, 10,
      {Node(0xB002, 7, "Tri", none,
            {Pivot(1, 0, 0), Position({{0, 0, {}, {1, 2, 3}}}), {0x1234, "??", {}}}),
       Node(0xB002, 8, "$$$DUMMY", 7, {Instance("Hub"), Position({{0, 0, {}, {0, 0, 5}}})}),
       Node(0xB002, 9, "Tri", 8, {Instance("Tri2")}),
       // A node of a name the editor part does not have places nothing.
       Node(0xB003, 10, "Nobody", 7, {})});
  std::unique_ptr<scene_c> scene = Load(AnimatedFile({Triangle({local})}, keyframer));
  ASSERT_EQ(scene->objects.Count(), 3);
  mesh_c &tri = *dynamic_cast<mesh_c *>(Named(scene->objects, "Tri"));
  object_c &hub = *Named(scene->objects, "Hub");
  mesh_c *copy = dynamic_cast<mesh_c *>(Named(scene->objects, "Tri2"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->CountPoints(), 3);
  EXPECT_EQ(hub.parent, &tri);
  EXPECT_EQ(copy->parent, &hub);
  ExpectPoint(tri.GetPivot(), vec3_c(1, 0, 0));

  std::set<std::vector<float>> points;
  for (int32_t i = 0; i < tri.point_count; i++) {
    const vec3_c &p = tri.points[i].position;
    points.insert({std::round(p.x * 1e4f) / 1e4f, std::round(p.y * 1e4f) / 1e4f,
                   std::round(p.z * 1e4f) / 1e4f});
  }
  EXPECT_EQ(points, (std::set<std::vector<float>>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));

  // The mesh turns about its pivot: its own origin lands at the node's position less the pivot.
  // The pivot places only the mesh: the child stands at the node's position plus its own.
  scene->UpdateItems(nullptr, nullptr);
  ExpectPoint(vec3_c().Transform(tri.world_matrix), vec3_c(0, 3, 2));
  ExpectPoint(hub.world_position, vec3_c(1, 8, 2));
  ExpectPoint(vec3_c().Transform(copy->world_matrix), vec3_c(1, 8, 2));
}

TEST_F(load3ds_keyframer_f, ALoopingTrackJoinsItsEndsSmoothly) {
  // x = 0, 10, 0 at frames 0, 10, 20. Repeating, the end keys' tangents are their segments'
  // slopes (10 a segment); looping, the key before the first is the one before the last, and
  // the ends' tangents are 0 here.
  const std::vector<key3ds_c> keys = {
      {0, 0, {}, {0, 0, 0}}, {10, 0, {}, {10, 0, 0}}, {20, 0, {}, {0, 0, 0}}};
  const chunk3ds_c keyframer =
      Keyframer(0, 40,
                {Node(0xB002, 0, "$$$DUMMY", none, {Instance("Repeats"), Position(keys, 2)}),
                 Node(0xB002, 1, "$$$DUMMY", none, {Instance("Loops"), Position(keys, 3)})});
  std::unique_ptr<scene_c> scene = Load(AnimatedFile({}, keyframer));
  object_c &repeats = *Named(scene->objects, "Repeats");
  object_c &loops = *Named(scene->objects, "Loops");
  // The Hermite curve at a quarter of a segment from 0 to 10: 10 h2 + m0 h3 + m1 h4.
  const float smooth = 10 * 0.15625f, sloped = 10 * 0.15625f + 10 * 0.140625f;
  struct {
    const char *what;
    object_c &object;
    float frame;
    float x;
  } cases[] = {
      {"repeating, first segment", repeats, 2.5f, sloped},
      {"repeating, last segment", repeats, 17.5f, sloped},
      {"repeating, once more", repeats, 22.5f, sloped},
      {"looping, first segment", loops, 2.5f, smooth},
      {"looping, last segment", loops, 17.5f, smooth},
      {"looping, once more", loops, 22.5f, smooth},
      {"looping, at the joint", loops, 20, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Show(*scene, c.frame);
    EXPECT_NEAR(c.object.position.x, c.x, 1e-4);
  }
}

TEST_F(load3ds_keyframer_f, AMirroredMeshKeepsItsFacesTurnedOutward) {
  // The mirror tool leaves a local matrix that mirrors x, and a node that scales x by -1.
  const chunk3ds_c mirror = {
      0x4160, LeFloat3(-1, 0, 0) + LeFloat3(0, 1, 0) + LeFloat3(0, 0, 1) + LeFloat3(0, 0, 0), {}};
  const chunk3ds_c keyframer =
      Keyframer(0, 10, {Node(0xB002, 0, "Tri", none, {Track(0xB022, {{0, 0, {}, {-1, 1, 1}}})})});
  // The face where it stands, from the same triangle without a node.
  const std::unique_ptr<scene_c> still = Load(AnimatedFile({Triangle()}, Keyframer(0, 10, {})));
  const mesh_c::triangle_c &expected =
      dynamic_cast<mesh_c &>(*still->objects.Head()).elements.Head()->AsTriMesh()->triangles[0];

  std::unique_ptr<scene_c> scene = Load(AnimatedFile({Triangle({mirror})}, keyframer));
  scene->UpdateItems(nullptr, nullptr);
  mesh_c &tri = dynamic_cast<mesh_c &>(*scene->objects.Head());
  const mesh_c::triangle_c &face = tri.elements.Head()->AsTriMesh()->triangles[0];
  mat34_c linear = tri.world_matrix;
  linear.m[9] = linear.m[10] = linear.m[11] = 0;
  ExpectPoint(vec3_c(face.normal).Transform(linear), expected.normal);
  // The same corners, placed (their order differs: the winding of the mesh's own copy is the
  // reverse).
  auto rounded = [](const vec3_c &p) {
    return std::vector<float>{std::round(p.x * 1e4f), std::round(p.y * 1e4f),
                              std::round(p.z * 1e4f)};
  };
  std::set<std::vector<float>> placed_corners, expected_corners;
  for (int corner = 0; corner < 3; corner++) {
    placed_corners.insert(
        rounded(vec3_c(face.corners[corner].point->position).Transform(tri.world_matrix)));
    expected_corners.insert(rounded(expected.corners[corner].point->position));
  }
  EXPECT_EQ(placed_corners, expected_corners);
}

TEST_F(load3ds_keyframer_f, CamerasFollowTheirTargetNodesOnTheClock) {
  const chunk3ds_c keyframer =
      Keyframer(0, 20,
                {Node(0xB003, 0, "Eye", none,
                      {Position({{0, 0, {}, {0, -10, 0}}, {10, 0, {}, {0, -20, 0}}})}),
                 Node(0xB004, 1, "Eye", none, {Position({{0, 0, {}, {5, 0, 0}}})})});
  std::unique_ptr<scene_c> scene =
      Load(AnimatedFile({NamedObject("Eye", {Camera({0, -10, 0}, {0, 0, 0}, 0, 48)})}, keyframer));
  camera_c &eye = *scene->cameras.Head();
  object_c &target = *Named(scene->objects, "Eye Target");
  EXPECT_EQ(eye.target, &target);
  Show(*scene, 10);
  ExpectPoint(eye.position, vec3_c(0, 0, -20));
  ExpectPoint(target.position, vec3_c(5, 0, 0));
  float heading, pitch;
  eye.GetAimedAngles(heading, pitch);
  EXPECT_NEAR(heading, std::atan2(5.0f, 20.0f), 1e-6);

  // The clock runs over the segment at 30 frames a second, and --dump shows it.
  const frame_clock_c &clock = *scene->clocks.Head();
  EXPECT_EQ(clock.first_frame, 0);
  EXPECT_EQ(clock.last_frame, 20);
  EXPECT_EQ(clock.rate, 30.0f);
  std::ostringstream dump;
  scene->Dump(dump);
  EXPECT_NE(dump.str().find("\nCLOCK \"scene.3ds\"\nFrames: 0 to 20\nRate: 30 frames a second\n"
                            "Tracks: 1\n"),
            std::string::npos)
      << dump.str();

  // Without a segment the clock ends at the last key.
  chunk3ds_c bare = keyframer;
  bare.children.erase(bare.children.begin());
  EXPECT_EQ(Load(AnimatedFile({NamedObject("Eye", {Camera({0, -10, 0}, {0, 0, 0}, 0, 48)})}, bare))
                ->clocks.Head()
                ->last_frame,
            10);
}

TEST_F(load3ds_keyframer_f, FilesThatDoNotHoldTogetherEndTheLoad) {
  auto node = [](std::vector<chunk3ds_c> children) {
    return AnimatedFile({Triangle()}, Keyframer(0, 10, {Node(0xB002, 0, "Tri", none, children)}))
        .Bytes();
  };
  const std::string header = Le16(0) + Le32(0) + Le32(0);
  struct {
    const char *what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      // Four billion keys are refused before any room is made for them.
      {"a key count past the chunk", node({{0xB020, header + Le32(0xFFFFFFFF), {}}}), end_of_file},
      {"one key short",
       node({{0xB020, header + Le32(2) + Le32(0) + Le16(0) + LeFloat3(1, 2, 3), {}}}), end_of_file},
      {"a spline parameter its flags announce but the key lacks",
       node({{0xB020, header + Le32(1) + Le32(0) + Le16(1) + LeFloat3(1, 2, 3), {}}}), end_of_file},
      {"a track header of 13 bytes", node({{0xB021, std::string(13, 0), {}}}), end_of_file},
      {"a pivot of two floats", node({{0xB013, LeFloat(1) + LeFloat(2), {}}}), end_of_file},
      {"a node name without its end", node({{0xB011, "Hub", {}}}), end_of_file},
      {"a segment of one frame",
       AnimatedFile({Triangle()}, {0xB000, "", {{0xB008, Le32(0), {}}}}).Bytes(), end_of_file},
      {"keys out of order are dropped",
       node({Position({{10, 0, {}, {1, 1, 1}}, {5, 0, {}, {2, 2, 2}}, {20, 0, {}, {3, 3, 3}}})}),
       "no error"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.bytes), c.expected);
  }
}

TEST_F(load3ds_keyframer_f, EveryCutOfAnAnimatedFileEndsInOneOfTheLoadersMessages) {
  const chunk3ds_c file = AnimatedFile(
      {Triangle(), NamedObject("Eye", {Camera({0, -10, 0}, {0, 0, 0}, 5, 35)}),
       NamedObject("Lamp", {Light(0, 0, 0, {{0x4610, std::string(20, 0), {}}})})},
      Keyframer(0, 30,
                {Node(0xB002, 0, "Tri", none,
                      {Pivot(1, 0, 0),
                       Position({{0, 0x18, {0.5f, 0.5f}, {0, 0, 0}},
                                 {10, 7, {0.1f, 0.2f, 0.3f}, {1, 2, 3}}}),
                       Track(0xB021, {{0, 0, {}, {0, 0, 0, 1}}, {10, 0, {}, {1, 0, 0, 1}}}, 3),
                       Track(0xB022, {{0, 0, {}, {1, 1, 1}}, {10, 0, {}, {2, 2, 2}}})}),
                 Node(0xB002, 1, "Tri", 0, {Instance("Copy")}),
                 Node(0xB003, 2, "Eye", 0,
                      {Track(0xB023, {{0, 0, {}, {45}}, {10, 0, {}, {30}}}),
                       Track(0xB024, {{0, 0, {}, {0}}, {10, 0, {}, {90}}})}),
                 Node(0xB004, 3, "Eye", none, {Position({{0, 0, {}, {1, 1, 1}}})}),
                 Node(0xB007, 4, "Lamp", none,
                      {Track(0xB025, {{0, 0, {}, {1, 1, 1}}, {10, 0, {}, {0, 0, 0}}}),
                       Track(0xB028, {{0, 0, {}, {30}}, {10, 0, {}, {40}}})}),
                 Node(0xB006, 5, "Lamp", none, {Position({{0, 0, {}, {0, 5, 0}}})})}));
  const std::string bytes = file.Bytes();
  ASSERT_EQ(ErrorOf(bytes), "no error");
  for (size_t n = 6; n < bytes.size(); n++)
    ASSERT_EQ(ErrorOf(bytes.substr(0, n)), end_of_file) << n;

  // Every chunk cut anywhere, with the lengths around it made to agree: the load ends in the
  // loader's message or loads what is left, and what is left plays.
  std::vector<std::string> cuts;
  AllCuts(file, file, cuts);
  std::set<std::string> seen;
  for (size_t i = 0; i < cuts.size(); i++) {
    const std::string result = FatalErrorOf([&] {
      std::unique_ptr<scene_c> scene = Load(cuts[i]);
      if (scene->clocks.Head())
        Show(*scene, 7.5f);
    });
    ASSERT_TRUE(result == "no error" || result == end_of_file) << i << ": " << result;
    seen.insert(result);
  }
  EXPECT_EQ(seen.size(), 2u);
}

} // namespace
