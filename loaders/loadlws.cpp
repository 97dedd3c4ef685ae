#include "loaders/loadlws.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "base/constants.h"
#include "files/fshell.h"
#include "loaders/open_item.h"
#include "scene/camera.h"
#include "scene/envelope.h"
#include "scene/flare.h"
#include "scene/flare_params.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/scene.h"

namespace {

const char *module = "K7R";
const char *end_of_file = "Unexpected end of file!";

enum keyword_t {
  FIRST_FRAME,
  LAST_FRAME,
  FRAME_STEP,
  FRAMES_PER_SECOND,
  LOAD_OBJECT,
  ADD_NULL_OBJECT,
  OBJECT_MOTION,
  PIVOT_POINT,
  PATH_ALIGNMENT,
  LOOK_AHEAD_FRAMES,
  PARENT_OBJECT,
  TARGET_OBJECT,
  METAMORPH,
  MORPH_TARGET,
  OBJ_DISSOLVE,
  UNAFFECTED_BY_FOG,
  UNSEEN_BY_CAMERA,
  SHADOW_OPTIONS,
  ADD_BONE,
  AMBIENT_COLOR,
  AMB_INTENSITY,
  GLOBAL_FLARE_INTENSITY,
  ENABLE_LENS_FLARE,
  ADD_LIGHT,
  LIGHT_NAME,
  LIGHT_MOTION,
  LIGHT_COLOR,
  LGT_INTENSITY,
  NO_DIFFUSE,
  NO_SPECULAR,
  LIGHT_TYPE,
  LIGHT_FALLOFF,
  LIGHT_RANGE,
  CONE_ANGLE,
  SHADOW_TYPE,
  LENS_FLARE,
  FLARE_INTENSITY,
  FLARE_NOMINAL_DISTANCE,
  FLARE_DISSOLVE,
  LENS_FLARE_FADE,
  LENS_FLARE_OPTIONS,
  FLARE_RING_COLOR,
  FLARE_RING_SIZE,
  FLARE_DISTORT_FACTOR,
  FLARE_STAR_FILTER,
  FLARE_ROTATION_ANGLE,
  FLARE_RAND_STREAK_INT,
  FLARE_RAND_STREAK_DENS,
  FLARE_RAND_STREAK_SHARP,
  SHOW_CAMERA,
  CAMERA_MOTION,
  ZOOM_FACTOR,
  MOTION_BLUR,
  BLUR_LENGTH,
  BACKDROP_COLOR,
  FOG_TYPE,
  FOG_MIN_DIST,
  FOG_MAX_DIST,
  FOG_MIN_AMOUNT,
  FOG_MAX_AMOUNT,
  FOG_COLOR,
  BACKDROP_FOG,
};

// Keywords match exactly, in their letter case.
const struct {
  const char *name;
  keyword_t keyword;
} keywords[] = {
    {"FirstFrame", FIRST_FRAME},
    {"LastFrame", LAST_FRAME},
    {"FrameStep", FRAME_STEP},
    {"PreviewFirstFrame", FIRST_FRAME},
    {"PreviewLastFrame", LAST_FRAME},
    {"PreviewFrameStep", FRAME_STEP},
    {"FramesPerSecond", FRAMES_PER_SECOND},
    {"LoadObject", LOAD_OBJECT},
    {"AddNullObject", ADD_NULL_OBJECT},
    {"ObjectMotion", OBJECT_MOTION},
    {"PivotPoint", PIVOT_POINT},
    {"PathAlignment", PATH_ALIGNMENT},
    {"LookAheadFrames", LOOK_AHEAD_FRAMES},
    {"ParentObject", PARENT_OBJECT},
    {"TargetObject", TARGET_OBJECT},
    {"Metamorph", METAMORPH},
    {"MorphTarget", MORPH_TARGET},
    {"ObjDissolve", OBJ_DISSOLVE},
    {"UnaffectedByFog", UNAFFECTED_BY_FOG},
    {"UnseenByCamera", UNSEEN_BY_CAMERA},
    {"ShadowOptions", SHADOW_OPTIONS},
    {"AddBone", ADD_BONE},
    {"AmbientColor", AMBIENT_COLOR},
    {"AmbIntensity", AMB_INTENSITY},
    {"GlobalFlareIntensity", GLOBAL_FLARE_INTENSITY},
    {"EnableLensFlare", ENABLE_LENS_FLARE},
    {"AddLight", ADD_LIGHT},
    {"LightName", LIGHT_NAME},
    {"LightMotion", LIGHT_MOTION},
    {"LightColor", LIGHT_COLOR},
    {"LgtIntensity", LGT_INTENSITY},
    {"NoDiffuse", NO_DIFFUSE},
    {"NoSpecular", NO_SPECULAR},
    {"LightType", LIGHT_TYPE},
    {"LightFalloff", LIGHT_FALLOFF},
    {"LightRange", LIGHT_RANGE},
    {"ConeAngle", CONE_ANGLE},
    {"ShadowType", SHADOW_TYPE},
    {"LensFlare", LENS_FLARE},
    {"FlareIntensity", FLARE_INTENSITY},
    {"FlareNominalDistance", FLARE_NOMINAL_DISTANCE},
    {"FlareDissolve", FLARE_DISSOLVE},
    {"LensFlareFade", LENS_FLARE_FADE},
    {"LensFlareOptions", LENS_FLARE_OPTIONS},
    {"FlareRingColor", FLARE_RING_COLOR},
    {"FlareRingSize", FLARE_RING_SIZE},
    {"FlareDistortFactor", FLARE_DISTORT_FACTOR},
    {"FlareStarFilter", FLARE_STAR_FILTER},
    {"FlareRotationAngle", FLARE_ROTATION_ANGLE},
    {"FlareRandStreakInt", FLARE_RAND_STREAK_INT},
    {"FlareRandStreakDens", FLARE_RAND_STREAK_DENS},
    {"FlareRandStreakSharp", FLARE_RAND_STREAK_SHARP},
    {"ShowCamera", SHOW_CAMERA},
    {"CameraMotion", CAMERA_MOTION},
    {"ZoomFactor", ZOOM_FACTOR},
    {"MotionBlur", MOTION_BLUR},
    {"BlurLength", BLUR_LENGTH},
    {"BackdropColor", BACKDROP_COLOR},
    {"FogType", FOG_TYPE},
    {"FogMinDist", FOG_MIN_DIST},
    {"FogMaxDist", FOG_MAX_DIST},
    {"FogMinAmount", FOG_MIN_AMOUNT},
    {"FogMaxAmount", FOG_MAX_AMOUNT},
    {"FogColor", FOG_COLOR},
    {"BackdropFog", BACKDROP_FOG},
};

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The numbers after each key of an envelope block: frame, linear, tension, continuity, bias.
const int32_t key_words = 5;
const int32_t motion_channels = 9;

// Motion angles are read in degrees.
float MotionChannel(int32_t channel, float value) {
  if (channel >= 3 && channel < 6)
    return DegreesToRadians(value);
  return value;
}

float Scaled(int32_t, float value) { return value; }

} // namespace

struct loadlws_c::item_record_c {
  track_c *placement;
  int32_t parent = 0; // object numbers from 1; 0 for none
  int32_t target = 0;
};

struct loadlws_c::object_record_c {
  std::unique_ptr<object_c> object;
  int32_t morph_target = 0;
};

struct loadlws_c::light_record_c {
  std::unique_ptr<light_c> light;
  std::unique_ptr<flare_params_c> flare_params;
  std::unique_ptr<flare_c> flare;
  bool distortion = false;
};

bool loadlws_c::check_header(const ifsfile_c &file) {
  const char *at = reinterpret_cast<const char *>(file.GetData());
  const char *end = at + file.GetSize();
  while (at < end && IsSpace(*at))
    at++;
  const char *word = at;
  while (at < end && !IsSpace(*at))
    at++;
  return std::string_view(word, size_t(at - word)) == "LWSC";
}

void loadlws_c::Load(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer) {
  loadlws_c loader(*file, scene, renderer);
  loader.Load();
}

loadlws_c::loadlws_c(const ifsfile_c &source, scene_c &target, renderer_c *target_renderer)
    : error_c(module, source.GetPath(), true), file(source), scene(target),
      renderer(target_renderer), at(reinterpret_cast<const char *>(source.GetData())),
      end(at + source.GetSize()) {}

loadlws_c::~loadlws_c() = default;

void loadlws_c::Load() {
  if (Word() != "LWSC")
    Error("Unknown file format!");
  if (Integer() != 1)
    Error("Invalid file version!");
  clock.reset(new frame_clock_c(file.GetPath()));
  std::string_view word;
  while (NextWord(word))
    Keyword(word);
  Link();
}

bool loadlws_c::NextWord(std::string_view &word) {
  while (at < end && IsSpace(*at))
    at++;
  if (at == end)
    return false;
  const char *start = at;
  while (at < end && !IsSpace(*at))
    at++;
  word = std::string_view(start, size_t(at - start));
  return true;
}

std::string_view loadlws_c::Word() {
  std::string_view word;
  if (!NextWord(word))
    Error(end_of_file);
  return word;
}

int32_t loadlws_c::Integer() {
  const std::string word(Word());
  const long long value = std::strtoll(word.c_str(), nullptr, 10);
  return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int32_t(value);
}

float loadlws_c::Number() {
  const std::string word(Word());
  return std::strtof(word.c_str(), nullptr);
}

void loadlws_c::Color(float *rgb) {
  for (int i = 0; i < 3; i++)
    rgb[i] = float(Integer() & 0xFF) * color_scale;
}

timefunc_c *loadlws_c::Value(float &target, float scale) {
  const std::string_view word = Word();
  if (word != "(envelope)") {
    target = std::strtof(std::string(word).c_str(), nullptr) * scale;
    return nullptr;
  }
  if (Integer() != 1)
    Error("Invalid number of information channels!");
  return Keys(&target, 1, 1, Scaled, scale);
}

timefunc_c *loadlws_c::Motion(track_c &placement, int32_t kept) {
  Word(); // the motion's name
  if (Integer() != motion_channels)
    Error("Invalid number of information channels!");
  return Keys(placement.Channels(), motion_channels, kept, MotionChannel, 1.0f);
}

int32_t loadlws_c::KeyCount(int32_t read_channels) {
  const int32_t count = Integer();
  if (count < 1)
    Error("Invalid number of keyframes!");
  // Every word takes at least one character and a separator: a count whose keys the rest of the
  // file cannot hold ends here, before room is made for them.
  const size_t words = size_t(count) * size_t(read_channels + key_words);
  if (words > (size_t(end - at) + 1) / 2)
    Error(end_of_file);
  return count;
}

timefunc_c *loadlws_c::Keys(float *output, int32_t read_channels, int32_t kept,
                            float (*convert)(int32_t, float), float scale) {
  const int32_t count = KeyCount(read_channels);
  float values[motion_channels];
  if (count == 1) {
    // One key is a constant; the end behaviour that follows in the file is read as words.
    for (int32_t channel = 0; channel < read_channels; channel++)
      values[channel] = convert(channel, Number() * scale);
    for (int32_t word = 0; word < key_words; word++)
      Word();
    std::memcpy(output, values, size_t(kept) * sizeof(float));
    return nullptr;
  }

  std::unique_ptr<envelope_c> envelope(new envelope_c(count, output, kept));
  for (int32_t index = 0; index < count; index++) {
    key_c &key = envelope->Key(index);
    for (int32_t channel = 0; channel < read_channels; channel++)
      values[channel] = convert(channel, Number() * scale);
    std::memcpy(key.values, values, size_t(kept) * sizeof(float));
    key.frame = Integer();
    key.linear = Integer() != 0 ? 1 : 0;
    key.tension = Number();
    key.continuity = Number();
    key.bias = Number();
  }
  if (Word() != "EndBehavior")
    Error("Unable to determine end behavior!");
  switch (Integer()) {
  case 0:
    envelope->SetFlags(envelope_c::END_RESET);
    break;
  case 2:
    envelope->SetFlags(envelope_c::END_REPEAT);
    break;
  default:
    envelope->SetFlags(0);
  }
  envelope->ApplyFirstKey();
  clock->AddFunction(envelope.get());
  return envelope.release();
}

object_c *loadlws_c::CurrentObject() const {
  return current_object < 0 ? nullptr : objects[size_t(current_object)].object.get();
}

loadlws_c::light_record_c *loadlws_c::CurrentLight() {
  return current_light < 0 ? nullptr : &lights[size_t(current_light)];
}

void loadlws_c::AddItem(track_c &placement) {
  current_item = int32_t(items.size());
  items.push_back(item_record_c{&placement});
}

void loadlws_c::AddObject(std::unique_ptr<object_c> object) {
  AddItem(*object);
  current_object = int32_t(objects.size());
  objects.push_back(object_record_c{std::move(object)});
}

void loadlws_c::Keyword(std::string_view word) {
  const auto *entry = std::find_if(std::begin(keywords), std::end(keywords),
                                   [&](const auto &candidate) { return word == candidate.name; });
  if (entry == std::end(keywords))
    return;

  item_record_c *item = current_item < 0 ? nullptr : &items[size_t(current_item)];
  object_c *object = CurrentObject();
  light_record_c *light_record = CurrentLight();
  light_c *light = light_record ? light_record->light.get() : nullptr;
  flare_c *flare = light_record ? light_record->flare.get() : nullptr;
  flare_params_c *params = light_record ? light_record->flare_params.get() : nullptr;
  camera_c *camera = cameras.empty() ? nullptr : cameras.back().get();
  fog_c *fog = scene.GetFog();

  switch (entry->keyword) {
  case FIRST_FRAME:
    clock->first_frame = Integer();
    break;
  case LAST_FRAME:
    clock->last_frame = Integer();
    break;
  case FRAME_STEP:
    clock->rate = float(Integer());
    break;
  case FRAMES_PER_SECOND:
    clock->rate *= Number();
    break;

  case LOAD_OBJECT: {
    const std::string name(Word());
    AddObject(std::unique_ptr<object_c>(OpenItem(name.c_str(), renderer)));
    break;
  }
  case ADD_NULL_OBJECT:
    AddObject(std::unique_ptr<object_c>(new object_c(std::string(Word()).c_str())));
    break;
  case OBJECT_MOTION:
    if (object)
      Motion(*object, motion_channels);
    break;
  case PIVOT_POINT:
    if (object) {
      vec3_c pivot;
      pivot.x = Number();
      pivot.y = Number();
      pivot.z = Number();
      object->SetPivot(pivot);
    }
    break;
  case PATH_ALIGNMENT:
    if (Integer() != 0 && item)
      item->placement->look_ahead = 1;
    break;
  case LOOK_AHEAD_FRAMES:
    if (item && item->placement->look_ahead != 0)
      item->placement->look_ahead = Integer();
    break;
  case PARENT_OBJECT:
    if (item)
      item->parent = Integer();
    break;
  case TARGET_OBJECT:
    if (item)
      item->target = Integer();
    break;
  case METAMORPH:
    if (object)
      Value(object->morph_amount, 1.0f);
    break;
  case MORPH_TARGET:
    if (object)
      objects[size_t(current_object)].morph_target = Integer();
    break;
  case OBJ_DISSOLVE:
    if (object)
      Value(object->dissolve, 1.0f);
    break;
  case UNAFFECTED_BY_FOG:
    if (Integer() != 0 && object)
      object->SetItemFlag(object_c::ITEM_FOG, false);
    break;
  case UNSEEN_BY_CAMERA:
    if (Integer() != 0 && object)
      object->SetItemFlag(object_c::ITEM_VISIBLE, false);
    break;
  case SHADOW_OPTIONS:
    if (object)
      object->SetItemFlag(uint16_t((Integer() & 7) << 3), true);
    break;
  case ADD_BONE:
    current_item = -1;
    break;

  case AMBIENT_COLOR:
    Color(&scene.ambient_color.x);
    break;
  case AMB_INTENSITY:
    Value(scene.ambient_intensity, 1.0f);
    break;
  case GLOBAL_FLARE_INTENSITY:
    Value(scene.flare_intensity, 1.0f);
    break;
  case ENABLE_LENS_FLARE:
    if (Integer() == 0)
      scene.SetItemFlag(scene_c::SCENE_LENS_FLARES, false);
    break;

  case ADD_LIGHT:
    current_item = -1;
    current_light = -1;
    break;
  case LIGHT_NAME: {
    std::unique_ptr<light_c> made(new light_c(std::string(Word()).c_str()));
    AddItem(*made);
    current_light = int32_t(lights.size());
    lights.emplace_back();
    lights.back().light = std::move(made);
    break;
  }
  case LIGHT_MOTION:
    if (light)
      Motion(*light, 6);
    break;
  case LIGHT_COLOR:
    if (light)
      Color(&light->color.x);
    break;
  case LGT_INTENSITY:
    if (light)
      Value(light->intensity, 1.0f);
    break;
  case NO_DIFFUSE:
    if (Integer() != 0 && light)
      light->flags &= ~int32_t(light_c::LIGHT_DIFFUSE);
    break;
  case NO_SPECULAR:
    if (Integer() != 0 && light)
      light->flags &= ~int32_t(light_c::LIGHT_SPECULAR);
    break;
  case LIGHT_TYPE:
    if (light) {
      const int32_t types[] = {light_c::LIGHT_DISTANT, light_c::LIGHT_POINT, light_c::LIGHT_SPOT};
      const int32_t type = Integer();
      if (type < 0 || type > 2)
        Error(light->GetName(), "Unsupported light type!");
      light->flags = (light->flags & ~int32_t(light_c::LIGHT_DISTANT | light_c::LIGHT_POINT |
                                              light_c::LIGHT_SPOT)) |
                     types[type];
    }
    break;
  case LIGHT_FALLOFF:
    if (Integer() != 0 && light)
      light->flags |= light_c::LIGHT_FALLOFF;
    break;
  case LIGHT_RANGE:
    if (light && (light->flags & light_c::LIGHT_FALLOFF))
      Value(light->range, 1.0f);
    break;
  case CONE_ANGLE:
    if (light)
      Value(light->cone_angle, degree_scale);
    break;
  case SHADOW_TYPE:
    if (Integer() != 0 && light)
      light->flags |= light_c::LIGHT_SHADOW;
    break;

  case LENS_FLARE:
    if (Integer() != 0 && light) {
      light_record->flare_params.reset(new flare_params_c);
      light_record->flare_params->color = light->color.GetColor();
      Drop(light_record->flare.get());
      light_record->flare.reset(new flare_c(light->GetName()));
    }
    break;
  case FLARE_INTENSITY:
    if (flare)
      Drive(flare, Value(flare->intensity, 1.0f));
    break;
  case FLARE_NOMINAL_DISTANCE:
    if (flare)
      flare->nominal_distance = Number();
    break;
  case FLARE_DISSOLVE:
    if (flare)
      Drive(flare, Value(flare->dissolve, 1.0f));
    break;
  case LENS_FLARE_FADE:
    if (flare) {
      const int32_t fade = Integer();
      if (fade & 0x02)
        flare->SetItemFlag(flare_c::FLARE_FADE_WITH_DISTANCE, true);
      if (fade & 0x08)
        flare->SetItemFlag(flare_c::FLARE_FADE_BEHIND_OBJECTS, true);
      if (fade & 0x10)
        flare->SetItemFlag(flare_c::FLARE_FADE_IN_FOG, true);
    }
    break;
  case LENS_FLARE_OPTIONS:
    if (params && flare)
      FlareOptions(*light_record, Integer());
    break;
  case FLARE_RING_COLOR:
    if (params) {
      const uint32_t red = uint32_t(Integer()) & 0xFF, green = uint32_t(Integer()) & 0xFF,
                     blue = uint32_t(Integer()) & 0xFF;
      params->ring_color = (red << 16) | (green << 8) | blue;
    }
    break;
  case FLARE_RING_SIZE:
    if (params)
      params->ring_size = Number();
    break;
  case FLARE_DISTORT_FACTOR:
    if (flare && light_record->distortion)
      flare->distortion_factor = Number();
    break;
  case FLARE_STAR_FILTER:
    if (params) {
      const int32_t filter = Integer();
      params->star_count = flare_params_c::BoundStreakCount(double(filter) + (filter & 1));
      params->second_star_count =
          (filter & 1) ? 0 : flare_params_c::BoundStreakCount(double(filter));
    }
    break;
  case FLARE_ROTATION_ANGLE:
    if (flare)
      Drive(flare, Value(flare->rotation, 1.0f));
    break;
  case FLARE_RAND_STREAK_INT:
    if (params)
      params->streak_intensity = Number();
    break;
  case FLARE_RAND_STREAK_DENS:
    if (params)
      params->streak_count = flare_params_c::BoundStreakCount(Number());
    break;
  case FLARE_RAND_STREAK_SHARP:
    if (params)
      params->streak_width = 0.1f / Number();
    break;

  case SHOW_CAMERA:
    Integer();
    Integer();
    if (camera)
      Drop(camera); // only the last camera joins the scene
    cameras.emplace_back(new camera_c(file.GetPath()));
    AddItem(*cameras.back());
    break;
  case CAMERA_MOTION:
    if (camera)
      Drive(camera, Motion(*camera, 6));
    break;
  case ZOOM_FACTOR:
    if (camera)
      Drive(camera, Value(camera->zoom, 1.0f));
    break;
  case MOTION_BLUR:
    if ((Integer() & 0x02) && camera)
      camera->flags |= camera_c::CAMERA_MOTION_BLUR;
    break;
  case BLUR_LENGTH:
    if (camera && (camera->flags & camera_c::CAMERA_MOTION_BLUR))
      Drive(camera, Value(camera->blur_length, 1.0f));
    break;

  case BACKDROP_COLOR:
    Color(&scene.backdrop_color.x);
    break;
  case FOG_TYPE: {
    const int32_t type = Integer();
    if (type == 0)
      scene.RemoveFog();
    else
      scene.SetFog(type == 1 ? 0x07 : type == 2 ? 0x06 : type == 3 ? 0x04 : 0);
    break;
  }
  case FOG_MIN_DIST:
    if (fog)
      Value(fog->min_distance, 1.0f);
    break;
  case FOG_MAX_DIST:
    if (fog)
      Value(fog->max_distance, 1.0f);
    break;
  case FOG_MIN_AMOUNT:
    if (fog)
      Value(fog->min_amount, 1.0f);
    break;
  case FOG_MAX_AMOUNT:
    if (fog)
      Value(fog->max_amount, 1.0f);
    break;
  case FOG_COLOR:
    if (fog)
      Color(&fog->color.x);
    break;
  case BACKDROP_FOG:
    if (Integer() != 0 && fog)
      fog->color = scene.backdrop_color;
    break;
  }
}

void loadlws_c::FlareOptions(light_record_c &record, int32_t options) {
  flare_params_c &params = *record.flare_params;
  if (!(options & 0x01))
    params.glow_size = 0.0f;
  else if (options & 0x20)
    params.glow_color = record.light->color.GetColor();
  else
    params.glow_color = 0xFF0000;
  if (!(options & 0x02))
    params.ring_width = 0.0f;
  if (!(options & 0x04)) {
    params.star_length = 0.0f;
    params.second_star_length = 0.0f;
  }
  if (!(options & 0x08))
    params.streak_length = 0.0f;
  if (options & 0x200)
    record.flare->SetItemFlag(flare_c::FLARE_GLOW_BEHIND_OBJECTS, true);
  record.distortion = (options & 0x40) != 0;
}

void loadlws_c::Drive(const void *owner, timefunc_c *envelope) {
  if (envelope)
    driven.emplace_back(owner, envelope);
}

void loadlws_c::Drop(const void *owner) {
  for (auto &[driven_owner, envelope] : driven)
    if (driven_owner == owner && envelope) {
      clock->RemoveFunction(envelope);
      delete envelope;
      envelope = nullptr;
    }
}

object_c *loadlws_c::FindObject(int32_t number) const {
  if (number < 1 || size_t(number) > objects.size())
    FatalError(module, nullptr, "Cannot find object!");
  return objects[size_t(number - 1)].object.get();
}

void loadlws_c::Link() {
  // Every number is checked before anything joins the scene.
  for (item_record_c &item : items) {
    if (item.parent != 0)
      item.placement->parent = FindObject(item.parent);
    if (item.target != 0)
      item.placement->target = FindObject(item.target);
  }
  std::vector<object_c *> morph_targets;
  for (const object_record_c &record : objects)
    morph_targets.push_back(record.morph_target != 0 ? FindObject(record.morph_target) : nullptr);

  // Without a renderer a flare has no picture: it stays out of the scene with its envelopes.
  if (!renderer)
    for (light_record_c &record : lights)
      Drop(record.flare.get());
  if (clock->Functions().Count() > 0) {
    clock->current_frame = float(clock->first_frame);
    scene.clocks.Append(clock.release());
  }
  if (!cameras.empty())
    scene.cameras.Append(cameras.back().release());
  for (light_record_c &record : lights) {
    light_c *light = record.light.release();
    scene.lights.Append(light);
    if (record.flare && renderer) {
      record.flare->parent = light;
      record.flare->color_map.reset(new (std::nothrow) flare_map_c(renderer, *record.flare_params));
      scene.objects.Append(record.flare.release());
    }
  }
  for (size_t index = 0; index < objects.size(); index++) {
    // The object stays the loader's until it joins the scene: a target it refuses is an error.
    if (morph_targets[index])
      objects[index].object->SetMorphTarget(morph_targets[index]);
    scene.objects.Append(objects[index].object.release());
  }
}
