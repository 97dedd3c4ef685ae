// The keyframer part of a 3D Studio file: the segment, the nodes with their hierarchy, pivots
// and instances, and their tracks as time functions of one frame clock of 30 frames a second.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/constants.h"
#include "files/fshell.h"
#include "loaders/load3ds.h"
#include "scene/camera.h"
#include "scene/envelope.h"
#include "scene/light.h"
#include "scene/quaternion.h"
#include "scene/scene.h"

namespace {

enum : uint16_t {
  CHUNK_OBJECT_NODE = 0xB002,
  CHUNK_CAMERA_NODE = 0xB003,
  CHUNK_TARGET_NODE = 0xB004,
  CHUNK_LIGHT_NODE = 0xB005,
  CHUNK_SPOT_TARGET_NODE = 0xB006,
  CHUNK_SPOT_NODE = 0xB007,
  CHUNK_SEGMENT = 0xB008,
  CHUNK_NODE_HEADER = 0xB010,
  CHUNK_INSTANCE_NAME = 0xB011,
  CHUNK_PIVOT = 0xB013,
  CHUNK_POSITION_TRACK = 0xB020,
  CHUNK_ROTATION_TRACK = 0xB021,
  CHUNK_SCALE_TRACK = 0xB022,
  CHUNK_FOV_TRACK = 0xB023,
  CHUNK_ROLL_TRACK = 0xB024,
  CHUNK_COLOR_TRACK = 0xB025,
  CHUNK_HOTSPOT_TRACK = 0xB027,
  CHUNK_FALLOFF_TRACK = 0xB028,
  CHUNK_NODE_NUMBER = 0xB030,
};

const float frames_per_second = 30.0f; // 3D Studio's own
const char *dummy_name = "$$$DUMMY";
const uint16_t no_parent = 0xFFFF;

// The low two bits of a track's flags: 2 repeats the track, 3 loops it (repeats it, with the
// spline going on smoothly through the joint).
bool Repeats(uint16_t flags) { return (flags & 3) >= 2; }
bool Loops(uint16_t flags) { return (flags & 3) == 3; }

int32_t Frame(uint32_t value) { return int32_t(std::min<uint32_t>(value, INT_MAX)); }

// Key values from the file's to the engine's.
void Same1(const float *in, float *out) { out[0] = in[0]; }
void Same3(const float *in, float *out) { std::memcpy(out, in, 3 * sizeof(float)); }
// A point or a scale: y and z exchanged.
void Exchanged(const float *in, float *out) {
  out[0] = in[0];
  out[1] = in[2];
  out[2] = in[1];
}
// A camera roll in degrees; the exchange of y and z mirrors it.
void Bank(const float *in, float *out) { out[0] = 0.0f - DegreesToRadians(in[0]); }
void Radians(const float *in, float *out) { out[0] = DegreesToRadians(in[0]); }

// The zoom of a field of view (degrees across a 4:3 screen), by load3ds_c::LensZoom's rule:
// a lens of l mm sees 2 atan(18 / l) across. Views outside (0.01, 179) degrees are held there.
float FovZoom(float degrees) {
  const float across = std::min(std::max(degrees, 0.01f), 179.0f);
  return (4.0f / 3.0f) / std::tan(0.5f * DegreesToRadians(across));
}

// A rotation track: each key's orientation is the one before it, then turned by the key's own
// angle about its axis in the parent's axes (so the accumulated turns of a saved file agree with
// its meshes' local matrices). Between two keys the item turns along 3D Studio's rotation spline:
// the Kochanek-Bartels tangents of the scalar tracks, built from the logarithms of the keys'
// turns, bent into a spherical quadrangle through inner points beside each key. A looping track
// takes the neighbours of its ends from its other end. Writes heading, pitch and bank.
class rotation_track_c : public timefunc_c {
public:
  struct key_c {
    int32_t frame;
    quat_c orientation;
    vec3_c turn; // the logarithm of the turn from the key before
    float tension, continuity, bias, ease_from, ease_to;
    quat_c leaving, arriving; // the inner points after and before the key
  };

  rotation_track_c(std::vector<key_c> track_keys, bool track_repeats, bool track_loops,
                   float *angles)
      : keys(std::move(track_keys)), repeats(track_repeats), output(angles) {
    for (size_t i = 0; i < keys.size(); i++)
      SetInnerPoints(i, track_loops);
  }

  void evaluate(float x) override {
    const key_c &first = keys.front(), &last = keys.back();
    if (repeats && x > float(last.frame) && last.frame > first.frame)
      x = float(first.frame) + std::fmod(x - float(first.frame), float(last.frame - first.frame));
    quat_c orientation;
    if (x <= float(first.frame)) {
      orientation = first.orientation;
    } else if (x >= float(last.frame)) {
      orientation = last.orientation;
    } else {
      size_t i = 0;
      while (float(keys[i + 1].frame) <= x)
        i++;
      const key_c &from = keys[i], &to = keys[i + 1];
      const float t = EaseFraction((x - float(from.frame)) / float(to.frame - from.frame),
                                   from.ease_from, to.ease_to);
      orientation = Squad(from.orientation, to.orientation, from.leaving, to.arriving, t);
    }
    orientation.ToHeadingPitchBank(output[0], output[1], output[2]);
  }

private:
  static vec3_c Sum(float a, const vec3_c &u, float b, const vec3_c &v) {
    return vec3_c(a * u.x + b * v.x, a * u.y + b * v.y, a * u.z + b * v.z);
  }

  // The tangents at key i as the scalar tracks' (envelope_c) build them, each scaled by the
  // frame spacing of the neighbours; then the inner points that give the quadrangle those
  // tangents. An end key without a neighbour has the tangent of its one segment.
  void SetInnerPoints(size_t i, bool loops) {
    key_c &key = keys[i];
    const size_t n = keys.size();
    const bool first = i == 0, last = i + 1 == n;
    // The turns into and out of the key (none past an end that does not loop), and the frames
    // they take.
    const bool has_in = !first || loops, has_out = !last || loops;
    const vec3_c none(0, 0, 0);
    const vec3_c &in = !has_in ? none : first ? keys[n - 1].turn : key.turn;
    const vec3_c &out = !has_out ? none : last ? keys[1].turn : keys[i + 1].turn;
    const float tension = 1.0f - key.tension, c = key.continuity, b = key.bias;
    vec3_c leaving, arriving;
    if (has_in && has_out) {
      const int32_t in_frames =
          first ? keys[n - 1].frame - keys[n - 2].frame : key.frame - keys[i - 1].frame;
      const int32_t out_frames =
          last ? keys[1].frame - keys[0].frame : keys[i + 1].frame - key.frame;
      const float frames = float(int64_t(in_frames) + out_frames);
      const float to_out = float(out_frames) / frames, to_in = float(in_frames) / frames;
      leaving =
          Sum(to_out * tension * (1 + c) * (1 + b), in, to_out * tension * (1 - c) * (1 - b), out);
      arriving =
          Sum(to_in * tension * (1 - c) * (1 + b), in, to_in * tension * (1 + c) * (1 - b), out);
    } else {
      leaving = Sum(tension * (1 + c * b), out, 0, none);
      arriving = Sum(tension * (1 - c * b), in, 0, none);
    }
    key.leaving = Then(key.orientation, Exp(Sum(0.5f, leaving, -0.5f, out)));
    key.arriving = Then(key.orientation, Exp(Sum(0.5f, in, -0.5f, arriving)));
  }

  std::vector<key_c> keys; // at least two, in frame order
  bool repeats;
  float *output;
};

// A field of view track: its envelope in degrees, written as a camera's zoom.
class fov_track_c : public timefunc_c {
public:
  explicit fov_track_c(float &camera_zoom) : zoom(camera_zoom) {}

  void evaluate(float frame) override {
    degrees->evaluate(frame);
    zoom = FovZoom(value);
  }

  std::unique_ptr<envelope_c> degrees; // writes value
  float value = 0.0f;

private:
  float &zoom;
};

} // namespace

// One key as the file gives it.
struct load3ds_c::track_key_c {
  int32_t frame;
  float tension = 0.0f, continuity = 0.0f, bias = 0.0f, ease_to = 0.0f, ease_from = 0.0f;
  float values[4] = {};
};

void load3ds_c::FindObjectNodes(reader_c keyframer) {
  uint16_t id, node_id;
  reader_c node, data;
  while (keyframer.NextChunk(id, node)) {
    if (id != CHUNK_OBJECT_NODE)
      continue;
    while (node.NextChunk(node_id, data))
      if (node_id == CHUNK_NODE_HEADER) {
        const char *name = data.String();
        if (std::strcmp(name, dummy_name) != 0)
          node_names.insert(FoldedName(name));
      }
  }
}

void load3ds_c::ReadKeyframer(reader_c keyframer) {
  clock.reset(new frame_clock_c(file.GetPath()));
  clock->rate = frames_per_second;
  nodes.clear();
  last_key_frame = 0;
  bool segment = false;
  uint16_t id;
  reader_c data;
  while (keyframer.NextChunk(id, data)) {
    switch (id) {
    case CHUNK_SEGMENT:
      clock->first_frame = Frame(data.U32());
      clock->last_frame = Frame(data.U32());
      segment = true;
      break;
    case CHUNK_OBJECT_NODE:
    case CHUNK_CAMERA_NODE:
    case CHUNK_TARGET_NODE:
    case CHUNK_LIGHT_NODE:
    case CHUNK_SPOT_TARGET_NODE:
    case CHUNK_SPOT_NODE:
      ReadNode(id, data);
      break;
    default:
      break;
    }
  }
  LinkNodes();
  if (!segment) {
    clock->first_frame = 0;
    clock->last_frame = last_key_frame;
  }
  if (clock->Functions().Count() > 0) {
    clock->current_frame = float(clock->first_frame);
    clock->Evaluate();
    scene.clocks.Append(clock.release());
  }
}

void load3ds_c::ReadNode(uint16_t kind, reader_c node) {
  // The node's own chunks first; its tracks once what it places is known.
  int32_t number = int32_t(nodes.size());
  const char *name = nullptr, *instance = nullptr;
  uint16_t parent = no_parent;
  vec3_c pivot;
  uint16_t id;
  reader_c data;
  for (reader_c walk = node; walk.NextChunk(id, data);) {
    if (id == CHUNK_NODE_NUMBER) {
      number = data.U16();
    } else if (id == CHUNK_NODE_HEADER) {
      name = data.String();
      data.Skip(4); // flags
      parent = data.U16();
    } else if (id == CHUNK_INSTANCE_NAME) {
      instance = data.String();
    } else if (id == CHUNK_PIVOT) {
      pivot = data.Point();
    }
  }
  if (!name)
    return; // a node without a header names nothing

  editor_item_c &editor = EditorItem(name);
  object_c *object = nullptr;
  camera_c *camera = nullptr;
  light_c *light = nullptr;
  track_c *placement = nullptr;
  transformation_c *item = nullptr;
  switch (kind) {
  case CHUNK_OBJECT_NODE:
    placement = item = object = NodeObject(name, instance, pivot);
    break;
  case CHUNK_CAMERA_NODE:
    placement = camera = editor.camera;
    break;
  case CHUNK_TARGET_NODE:
    if (editor.camera)
      placement = item = TargetObject(name, editor.target, *editor.camera);
    break;
  case CHUNK_SPOT_TARGET_NODE:
    if (editor.light && (editor.light->flags & light_c::LIGHT_SPOT))
      placement = item = TargetObject(name, editor.target, *editor.light);
    break;
  default: // a light or a spot
    placement = item = light = editor.light;
    break;
  }
  if (!placement)
    return; // the editor part has nothing of the name for this node to place

  node_c record = {number, parent == no_parent ? -1 : int32_t(parent), placement, item,
                   object ? pivot : vec3_c()};
  std::vector<track_key_c> keys;
  for (reader_c walk = node; walk.NextChunk(id, data);) {
    switch (id) {
    case CHUNK_POSITION_TRACK: {
      const uint16_t flags = ReadTrack(data, 3, keys);
      record.position = Envelope(keys, flags, &placement->position.x, 3, Exchanged);
      break;
    }
    case CHUNK_ROTATION_TRACK: {
      const uint16_t flags = ReadTrack(data, 4, keys);
      if (object)
        RotationTrack(keys, flags, &object->heading);
      break;
    }
    case CHUNK_SCALE_TRACK: {
      const uint16_t flags = ReadTrack(data, 3, keys);
      if (object)
        Envelope(keys, flags, &object->scale.x, 3, Exchanged);
      break;
    }
    case CHUNK_FOV_TRACK: {
      const uint16_t flags = ReadTrack(data, 1, keys);
      if (camera)
        FovTrack(keys, flags, camera->zoom);
      break;
    }
    case CHUNK_ROLL_TRACK: {
      const uint16_t flags = ReadTrack(data, 1, keys);
      if (camera || light)
        Envelope(keys, flags, &placement->bank, 1, Bank);
      break;
    }
    case CHUNK_COLOR_TRACK: {
      const uint16_t flags = ReadTrack(data, 3, keys);
      if (light)
        Envelope(keys, flags, &light->color.x, 3, Same3);
      break;
    }
    case CHUNK_HOTSPOT_TRACK:
      ReadTrack(data, 1, keys); // checked; the engine's spots have no hotspot
      break;
    case CHUNK_FALLOFF_TRACK: {
      const uint16_t flags = ReadTrack(data, 1, keys);
      if (light && (light->flags & light_c::LIGHT_SPOT))
        Envelope(keys, flags, &light->cone_angle, 1, Radians);
      break;
    }
    default:
      break;
    }
  }
  nodes.push_back(record);
}

object_c *load3ds_c::NodeObject(const char *name, const char *instance, const vec3_c &pivot) {
  editor_item_c &editor = EditorItem(name);
  const char *own_name = instance && *instance ? instance : name;
  object_c *object;
  if (editor.mesh && !editor.placed) {
    object = editor.mesh;
    editor.placed = true;
  } else if (editor.mesh && ReadMesh(own_name, editor.mesh_chunk, true)) {
    object = scene.objects.Tail(); // a further instance of the mesh
  } else {
    object = new object_c(std::strcmp(name, dummy_name) == 0 || !editor.mesh ? own_name : name);
    scene.objects.Append(object);
  }
  object->SetPivot(pivot);
  return object;
}

object_c *load3ds_c::TargetObject(const char *name, const vec3_c &point, track_c &aimed) {
  object_c *target = new object_c((std::string(name) + " Target").c_str());
  scene.objects.Append(target);
  target->position = point;
  aimed.target = target;
  return target;
}

uint16_t load3ds_c::ReadTrack(reader_c data, int32_t value_count, std::vector<track_key_c> &keys) {
  const uint16_t flags = data.U16();
  data.Skip(8);
  const uint32_t count = data.U32();
  // Every key takes at least its frame, its spline flags and its values: a count that the chunk
  // cannot hold ends the load here, before room is made for its keys.
  if (count > data.Left() / (6 + 4 * size_t(value_count)))
    Error(end_of_file);
  keys.clear();
  keys.reserve(count);
  for (uint32_t i = 0; i < count; i++) {
    track_key_c key;
    key.frame = Frame(data.U32());
    const uint16_t spline = data.U16();
    float *parameters[5] = {&key.tension, &key.continuity, &key.bias, &key.ease_to, &key.ease_from};
    for (int bit = 0; bit < 5; bit++)
      if (spline & (1 << bit))
        *parameters[bit] = data.F32();
    for (int32_t value = 0; value < value_count; value++)
      key.values[value] = data.F32();
    // A key that does not come after the one before it cannot end a segment: it is dropped.
    if (!keys.empty() && key.frame <= keys.back().frame)
      continue;
    keys.push_back(key);
    last_key_frame = std::max(last_key_frame, key.frame);
  }
  return flags;
}

void load3ds_c::FillEnvelope(envelope_c &envelope, const std::vector<track_key_c> &keys,
                             uint16_t flags, void (*convert)(const float *, float *)) {
  for (size_t i = 0; i < keys.size(); i++) {
    key_c &key = envelope.Key(int32_t(i));
    key.frame = keys[i].frame;
    convert(keys[i].values, key.values);
    key.tension = keys[i].tension;
    key.continuity = keys[i].continuity;
    key.bias = keys[i].bias;
    key.ease_to = keys[i].ease_to;
    key.ease_from = keys[i].ease_from;
  }
  envelope.SetFlags(Loops(flags)     ? envelope_c::END_LOOP
                    : Repeats(flags) ? envelope_c::END_REPEAT
                                     : 0);
  envelope.ApplyFirstKey();
}

envelope_c *load3ds_c::Envelope(const std::vector<track_key_c> &keys, uint16_t flags, float *output,
                                int32_t channel_count, void (*convert)(const float *, float *)) {
  if (keys.empty())
    return nullptr;
  if (keys.size() == 1) {
    convert(keys[0].values, output);
    return nullptr;
  }
  std::unique_ptr<envelope_c> envelope(new envelope_c(int32_t(keys.size()), output, channel_count));
  FillEnvelope(*envelope, keys, flags, convert);
  clock->AddFunction(envelope.get());
  return envelope.release();
}

void load3ds_c::RotationTrack(const std::vector<track_key_c> &keys, uint16_t flags, float *angles) {
  if (keys.empty())
    return;
  std::vector<rotation_track_c::key_c> turns;
  turns.reserve(keys.size());
  quat_c orientation;
  for (const track_key_c &key : keys) {
    // The angle in radians, then the axis. 3D Studio turns the file's axes by minus the angle
    // (the keys of a mesh agree with its local matrix so); the exchange of y and z mirrors that
    // turn once more, so in the engine's axes it is the angle itself. The turn is taken the
    // short way: an angle past half a revolution turns the other way, as the same rotation.
    const vec3_c axis(key.values[1], key.values[3], key.values[2]);
    const float angle = float(std::remainder(double(key.values[0]), 2.0 * 3.141592653589793));
    const quat_c turn = quat_c::FromAxisAngle(axis, angle);
    orientation = Then(orientation, turn).Normalized();
    turns.push_back({key.frame, orientation, Log(turn), key.tension, key.continuity, key.bias,
                     key.ease_from, key.ease_to, quat_c(), quat_c()});
  }
  if (turns.size() == 1) {
    orientation.ToHeadingPitchBank(angles[0], angles[1], angles[2]);
    return;
  }
  clock->AddFunction(new rotation_track_c(std::move(turns), Repeats(flags), Loops(flags), angles));
}

void load3ds_c::FovTrack(const std::vector<track_key_c> &keys, uint16_t flags, float &zoom) {
  if (keys.empty())
    return;
  if (keys.size() == 1) {
    zoom = FovZoom(keys[0].values[0]);
    return;
  }
  std::unique_ptr<fov_track_c> track(new fov_track_c(zoom));
  track->degrees.reset(new envelope_c(int32_t(keys.size()), &track->value, 1));
  FillEnvelope(*track->degrees, keys, flags, Same1);
  track->evaluate(float(keys[0].frame));
  clock->AddFunction(track.release());
}

void load3ds_c::LinkNodes() {
  for (node_c &child : nodes) {
    if (child.parent < 0)
      continue;
    auto parent = std::find_if(nodes.begin(), nodes.end(),
                               [&](const node_c &node) { return node.number == child.parent; });
    if (parent == nodes.end() || !parent->item || parent->placement == child.placement)
      continue;
    child.placement->parent = parent->item;
    // A parent's pivot places only its own mesh, but the engine's world matrix of an object
    // starts with it: the children are moved back by it.
    child.placement->position.Add(parent->pivot);
    if (envelope_c *track = child.position)
      for (int32_t i = 0; i < track->KeyCount(); i++)
        for (int32_t axis = 0; axis < 3; axis++)
          track->Key(i).values[axis] += (&parent->pivot.x)[axis];
  }
}
