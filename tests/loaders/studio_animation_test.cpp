// Animated 3D Studio files made by another program (from Debian's assimp-testmodels, copied into
// tests/data/studio): the loaded scene at the first key, a middle key, between keys and the last
// key against the values this test works out from the keys by its own walk of the chunks, and a
// captured animation seen through the file's own camera.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image/image.h"
#include "loaders/open_item.h"
#include "scene/quaternion.h"
#include "scene/scene.h"
#include "tests/loaders/studio_bytes.h"
#include "tests/support/captured_frames.h"
#include "tests/support/demo_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_files.h"

namespace {

const std::string fixtures = std::string(KVALE_SOURCE_DIR) + "/tests/data/studio/";
const double two_pi = 6.283185307179586;

// A file point in the engine's axes: y and z exchanged.
vec3_c Exchanged(const std::vector<float> &v) { return vec3_c(v[0], v[2], v[1]); }

struct file_key_c {
  int32_t frame;
  std::vector<float> values;
};

// A node of the keyframer as the chunks give it: its tracks by chunk identifier.
using tracks_c = std::map<uint16_t, std::vector<file_key_c>>;

// The keys of a track chunk, their spline parameters stepped over.
std::vector<file_key_c> KeysOf(const std::string &file, const read_chunk3ds_c &track,
                               size_t value_count) {
  size_t at = track.body + 10;
  const uint32_t count = ReadLe32(file, at);
  at += 4;
  std::vector<file_key_c> keys;
  for (uint32_t i = 0; i < count; i++) {
    file_key_c key{int32_t(ReadLe32(file, at)), {}};
    const uint32_t spline = ReadLe16(file, at + 4);
    at += 6;
    for (int bit = 0; bit < 5; bit++)
      at += (spline >> bit & 1) ? 4 : 0;
    for (size_t v = 0; v < value_count; v++, at += 4)
      key.values.push_back(ReadLeFloat(file, at));
    keys.push_back(key);
  }
  return keys;
}

// The tracks of the keyframer node of the kind and name.
tracks_c TracksOf(const std::string &file, uint16_t kind, const std::string &name) {
  const std::map<uint16_t, size_t> value_counts = {
      {0xB020, 3}, {0xB021, 4}, {0xB022, 3}, {0xB023, 1}, {0xB024, 1}};
  tracks_c tracks;
  for (const read_chunk3ds_c &main : ReadChunks3ds(file, 0, file.size()))
    for (const read_chunk3ds_c &part : ReadChunks3ds(file, main.body, main.end)) {
      if (part.id != 0xB000)
        continue;
      for (const read_chunk3ds_c &node : ReadChunks3ds(file, part.body, part.end)) {
        if (node.id != kind)
          continue;
        const std::vector<read_chunk3ds_c> children = ReadChunks3ds(file, node.body, node.end);
        bool named = false;
        for (const read_chunk3ds_c &child : children)
          named = named || (child.id == 0xB010 && file.c_str() + child.body == name);
        for (const read_chunk3ds_c &child : children)
          if (named && value_counts.count(child.id))
            tracks[child.id] = KeysOf(file, child, value_counts.at(child.id));
      }
    }
  return tracks;
}

// The rows x, y, z of the local matrix of the named mesh, in the engine's axes.
mat34_c LocalMatrixOf(const std::string &file, const std::string &name) {
  mat34_c local;
  for (const read_chunk3ds_c &main : ReadChunks3ds(file, 0, file.size()))
    for (const read_chunk3ds_c &editor : ReadChunks3ds(file, main.body, main.end))
      for (const read_chunk3ds_c &object : ReadChunks3ds(file, editor.body, editor.end)) {
        if (editor.id != 0x3D3D || object.id != 0x4000 || file.c_str() + object.body != name)
          continue;
        for (const read_chunk3ds_c &mesh :
             ReadChunks3ds(file, object.body + name.size() + 1, object.end))
          for (const read_chunk3ds_c &child : ReadChunks3ds(file, mesh.body, mesh.end))
            if (child.id == 0x4160) {
              auto row = [&](int i) {
                return Exchanged({ReadLeFloat(file, child.body + 12 * i),
                                  ReadLeFloat(file, child.body + 12 * i + 4),
                                  ReadLeFloat(file, child.body + 12 * i + 8)});
              };
              const vec3_c rows[3] = {row(0), row(2), row(1)};
              for (int r = 0; r < 3; r++) {
                local.m[3 * r] = rows[r].x;
                local.m[3 * r + 1] = rows[r].y;
                local.m[3 * r + 2] = rows[r].z;
              }
            }
      }
  return local;
}

// The orientation of a rotation track at a frame: each key turns on from the one before by its
// angle (the short way) about its axis after the orientation before, and between keys the turn is
// taken as part of the later key's. The track's spline bends away from that only where keys lie
// far apart: the real files' keys are a frame or two apart, where the bend stays below 1e-4.
quat_c OrientationAt(const std::vector<file_key_c> &keys, float frame) {
  quat_c orientation;
  for (size_t i = 0; i < keys.size(); i++) {
    const std::vector<float> &v = keys[i].values;
    float part = 1.0f;
    if (float(keys[i].frame) > frame) {
      if (i == 0)
        break;
      part = (frame - float(keys[i - 1].frame)) / float(keys[i].frame - keys[i - 1].frame);
    }
    const float angle = float(std::remainder(double(v[0]), two_pi));
    orientation =
        Then(orientation, quat_c::FromAxisAngle(Exchanged({v[1], v[2], v[3]}), part * angle));
    if (part < 1.0f)
      break;
  }
  return orientation;
}

void ExpectRotation(const track_c &item, const mat34_c &expected) {
  mat34_c actual;
  actual.SetRotation(item.heading, item.pitch, item.bank);
  for (int i = 0; i < 9; i++)
    EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4) << i;
}

class studio_animation_f : public ::testing::Test {
protected:
  std::unique_ptr<scene_c> Load(const std::string &name) {
    bytes = ReadFileBytes(fixtures + name);
    files.files[name] = bytes;
    std::unique_ptr<scene_c> scene(new scene_c(name.c_str()));
    LoadInto(scene.get(), name.c_str(), nullptr);
    scene->Prepare();
    return scene;
  }

  static void Show(scene_c &scene, float frame) {
    frame_clock_c &clock = *scene.clocks.Head();
    clock.current_frame = frame;
    clock.Evaluate();
    scene.UpdateItems(nullptr, nullptr);
  }

  std::string bytes;
  memory_files_c files;
};

TEST_F(studio_animation_f, TheRotatingCubeTurnsAsItsKeysSay) {
  std::unique_ptr<scene_c> scene = Load("rotating_cube.3ds");
  const tracks_c tracks = TracksOf(bytes, 0xB002, "Box01");
  const std::vector<file_key_c> &turns = tracks.at(0xB021);
  ASSERT_EQ(turns.size(), 182u);
  ASSERT_EQ(scene->clocks.Count(), 1);
  EXPECT_EQ(scene->clocks.Head()->last_frame, 300);
  object_c &box = *scene->objects.Head();

  // The file was saved at its frame 180 (its current time, 0xB009, is 28800 ticks of 1/4800
  // s): there the node's accumulated turns agree with the mesh's local matrix.
  Show(*scene, 180);
  ExpectRotation(box, LocalMatrixOf(bytes, "Box01"));
  const vec3_c position = Exchanged(tracks.at(0xB020)[0].values);
  EXPECT_NEAR(box.position.x, position.x, 1e-4);
  EXPECT_NEAR(box.position.z, position.z, 1e-4);

  for (float frame : {0.0f, 90.0f, 90.5f, 145.5f, 181.0f}) {
    SCOPED_TRACE(frame);
    Show(*scene, frame);
    mat34_c expected;
    OrientationAt(turns, frame).ToMatrix(expected);
    ExpectRotation(box, expected);
  }
  // The cube turns: from the first key to the middle one by more than half a radian.
  const float cosine = std::fabs(Dot(OrientationAt(turns, 0), OrientationAt(turns, 90)));
  EXPECT_GT(2 * std::acos(std::min(cosine, 1.0f)), 0.5f);
}

TEST_F(studio_animation_f, TheCameraRollsAsItsKeysSay) {
  std::unique_ptr<scene_c> scene = Load("camera_roll_anim.3ds");
  const tracks_c camera = TracksOf(bytes, 0xB003, "Camera01");
  const tracks_c target = TracksOf(bytes, 0xB004, "Camera01");
  const std::vector<file_key_c> &roll = camera.at(0xB024);
  ASSERT_EQ(roll.size(), 2u);
  ASSERT_EQ(scene->cameras.Count(), 1);
  camera_c &eye = *scene->cameras.Head();
  ASSERT_NE(eye.target, nullptr);

  const float last = float(roll[1].frame);
  for (float frame : {0.0f, 0.5f * last, last}) {
    SCOPED_TRACE(frame);
    Show(*scene, frame);
    // Two keys without spline parameters: a straight line between them.
    const float degrees =
        roll[0].values[0] + frame / last * (roll[1].values[0] - roll[0].values[0]);
    EXPECT_NEAR(eye.bank, -degrees * 3.14159265f / 180, 1e-5);
    EXPECT_NEAR(eye.zoom,
                (4.0f / 3.0f) / std::tan(camera.at(0xB023)[0].values[0] * 3.14159265f / 360), 1e-5);
    const vec3_c at = Exchanged(camera.at(0xB020)[0].values);
    const vec3_c aimed = Exchanged(target.at(0xB020)[0].values);
    EXPECT_NEAR(eye.position.x, at.x, 1e-4);
    EXPECT_NEAR(eye.position.y, at.y, 1e-4);
    EXPECT_NEAR(eye.target->world_position.x, aimed.x, 1e-4);
    EXPECT_NEAR(eye.target->world_position.z, aimed.z, 1e-4);
  }
}

// The pixels of a captured frame whose colour is not black.
int64_t LitPixels(const image_c &image, int x0, int x1, int y0, int y1) {
  int64_t lit = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      const uint8_t *p = PixelOf(image, x, y);
      lit += (p[0] | p[1] | p[2]) != 0;
    }
  return lit;
}

TEST(StudioAnimationCapture, TheCameraRollTurnsThePictureThroughTheFilesOwnCamera) {
  demo_run_c demo;
  demo.Write("roll.3ds", ReadFileBytes(fixtures + "camera_roll_anim.3ds"));
  // The file has no light: the scene command file that includes it adds one along the view.
  demo.Write("roll.scn", "SCENE\n"
                         "AddLight front DISTANT\n"
                         "LightRotation front \"90 0 0\"\n"
                         "LightColor front \"1 1 1\"\n"
                         "LightIntensity front 1\n"
                         "IncludeScene roll.3ds\n");
  player_result_c result = demo.CaptureScene("roll.scn", "4.05");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  // Frame 1 is the file's frame 3, about 2 degrees of roll; frame 40 its frame 120, the last key,
  // 77 degrees. The cube stands level at first, so its picture spreads wider than high; rolled
  // by 77 degrees it is higher than wide.
  image_c first, rolled;
  DecodeFrame(ReadFileBytes(demo.Path("out/000001.png")), first);
  DecodeFrame(ReadFileBytes(demo.Path("out/000040.png")), rolled);
  ASSERT_TRUE(first.pixels && rolled.pixels);
  auto spread = [](const image_c &image, bool across) {
    int low = 1 << 30, high = -1;
    for (int y = 0; y < image.height; y++)
      for (int x = 0; x < image.width; x++) {
        const uint8_t *p = PixelOf(image, x, y);
        if ((p[0] | p[1] | p[2]) == 0)
          continue;
        low = std::min(low, across ? x : y);
        high = std::max(high, across ? x : y);
      }
    return high - low;
  };
  EXPECT_GT(LitPixels(first, 0, first.width, 0, first.height), 1000);
  EXPECT_GT(spread(first, true), spread(first, false));
  EXPECT_LT(spread(rolled, true), spread(rolled, false));
}

TEST(StudioAnimationCapture, TheRotatingCubeTurnsBeforeASceneFilesCamera) {
  demo_run_c demo;
  demo.Write("cube.3ds", ReadFileBytes(fixtures + "rotating_cube.3ds"));
  // The file has no camera: the scene command file looks at the cube from in front, with a light
  // along the view.
  demo.Write("cube.scn", "SCENE\n"
                         "AddCamera eye\n"
                         "CameraPosition eye \"0 22.8 -150\"\n"
                         "AddLight front DISTANT\n"
                         "LightColor front \"1 1 1\"\n"
                         "LightIntensity front 1\n"
                         "IncludeScene cube.3ds\n");
  player_result_c result = demo.CaptureScene("cube.scn", "3.05");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  // Frame 1 is the file's frame 3, frame 30 its frame 90, the middle key: the cube has turned
  // by more than half a radian, so much of the picture has changed.
  image_c first, turned;
  DecodeFrame(ReadFileBytes(demo.Path("out/000001.png")), first);
  DecodeFrame(ReadFileBytes(demo.Path("out/000030.png")), turned);
  ASSERT_TRUE(first.pixels && turned.pixels);
  ASSERT_EQ(first.RowSize() * first.height, turned.RowSize() * turned.height);
  int64_t changed = 0;
  for (int64_t i = 0; i < int64_t(first.RowSize()) * first.height; i += 3)
    changed += std::abs(first.pixels[i] - turned.pixels[i]) +
                   std::abs(first.pixels[i + 1] - turned.pixels[i + 1]) +
                   std::abs(first.pixels[i + 2] - turned.pixels[i + 2]) >
               30;
  EXPECT_GT(LitPixels(first, 0, first.width, 0, first.height), 1000);
  EXPECT_GT(changed, 2000);
}

} // namespace
