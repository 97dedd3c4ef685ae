#include "loaders/loadlws.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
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

// The numbers after each key of an envelope block: frame, linear, tension, continuity, bias.
const int32_t key_words = 5;
const int32_t motion_channels = 9;
// The words of a version-2 key (value, time, span type, tension, continuity, bias) and of a
// later one ("Key", value, time, span type, six parameters).
const int32_t list_key_words = 6;
const int32_t block_key_words = 10;
const int32_t last_version = 5;

// Item ids: the kind in the top four bits, the item's number from 0 below them.
const uint32_t object_kind = 1, light_kind = 2, camera_kind = 3, bone_kind = 4;
const uint32_t item_number_mask = 0x0FFFFFFF;

// Motion angles are read in degrees.
float MotionChannel(int32_t channel, float value) {
  if (channel >= 3 && channel < 6)
    return DegreesToRadians(value);
  return value;
}

float Scaled(int32_t, float value) { return value; }

// A colour component of 0 to 1 (as version 3 and later write them) as a byte.
uint32_t ColorByte(float value) {
  if (!(value > 0.0f))
    return 0;
  return value >= 1.0f ? 255 : uint32_t(value * 255.0f + 0.5f);
}

// A pre or post behaviour of the file; numbers LightWave does not write are taken as constant.
uint8_t Behaviour(int32_t number) {
  return number >= BEHAVIOUR_RESET && number <= BEHAVIOUR_LINEAR ? uint8_t(number)
                                                                 : uint8_t(BEHAVIOUR_CONSTANT);
}

} // namespace

struct loadlws_c::item_record_c {
  track_c *placement;
  uint32_t parent = 0; // item ids (see FindItem); 0 for none
  uint32_t target = 0;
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
  lws_words_c words(file.GetData(), size_t(file.GetSize()));
  std::string_view word;
  return words.Next(word) && word == "LWSC";
}

std::vector<loadlws_c::object_file_c> loadlws_c::ObjectFiles(const ifsfile_c &file) {
  std::vector<object_file_c> names;
  lws_words_c words(file.GetData(), size_t(file.GetSize()));
  std::string_view word;
  if (!words.Next(word) || word != "LWSC" || !words.Next(word))
    return names;
  const int32_t version = int32_t(std::strtol(std::string(word).c_str(), nullptr, 10));
  while (words.Next(word)) {
    const bool layer = word == "LoadObjectLayer";
    if (!layer && word != "LoadObject")
      continue;
    if (layer && !words.Next(word))
      break; // the layer number
    std::string name = AsFileName(ReadName(words, version), version);
    if (!name.empty())
      names.push_back({std::move(name), words.Line()});
  }
  return names;
}

void loadlws_c::Load(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer) {
  loadlws_c loader(*file, scene, renderer);
  loader.Load();
}

loadlws_c::loadlws_c(const ifsfile_c &source, scene_c &target, renderer_c *target_renderer)
    : error_c(module, source.GetPath(), true), file(source), scene(target),
      renderer(target_renderer), words(source.GetData(), size_t(source.GetSize())) {}

loadlws_c::~loadlws_c() = default;

void loadlws_c::Load() {
  {
    text_place_scope_c place(file.GetPath(), words.Line());
    if (Word() != "LWSC")
      Error("Unknown file format!");
    const std::string found(Word());
    version = int32_t(std::strtol(found.c_str(), nullptr, 10));
    if (version < 1 || version > last_version) {
      char message[128];
      std::snprintf(message, sizeof message,
                    "Invalid file version %.16s (LightWave scenes of versions 1 to %d are read)!",
                    found.c_str(), last_version);
      Error(message);
    }
    clock.reset(new frame_clock_c(file.GetPath()));
    std::string_view word;
    while (words.Next(word))
      Keyword(word);
  }
  Link();
}

std::string_view loadlws_c::Word() {
  std::string_view word;
  if (!words.Next(word))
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
  // Version 3 and later write colours as numbers from 0 to 1.
  for (int i = 0; i < 3; i++)
    rgb[i] = version >= 3 ? Number() : float(Integer() & 0xFF) * color_scale;
}

double loadlws_c::SecondsAsFrame() {
  const std::string word(Word());
  return std::strtod(word.c_str(), nullptr) * frames_per_second;
}

std::string loadlws_c::Name() {
  std::string name = ReadName(words, version);
  if (name.empty())
    Error(end_of_file);
  return name;
}

std::string loadlws_c::FileName() { return AsFileName(Name(), version); }

std::string loadlws_c::AsFileName(std::string name, int32_t version) {
  if (version >= 3)
    std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

std::string loadlws_c::ReadName(lws_words_c &words, int32_t version) {
  std::string_view name;
  if (version != 1)
    name = words.RestOfLine();
  if (name.empty())
    return words.Next(name) ? std::string(name) : std::string();
  const std::string_view id = name.substr(0, 8);
  if (name.size() > 9 && std::isspace(static_cast<unsigned char>(name[8])) &&
      std::all_of(id.begin(), id.end(),
                  [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    name.remove_prefix(9);
    while (std::isspace(static_cast<unsigned char>(name.front())))
      name.remove_prefix(1);
  }
  return std::string(name);
}

timefunc_c *loadlws_c::Value(float &target, float scale) {
  const std::string_view word = Word();
  if (word != "(envelope)") {
    target = std::strtof(std::string(word).c_str(), nullptr) * scale;
    return nullptr;
  }
  if (version >= 3)
    return EnvelopeBlock(&target, scale);
  if (Integer() != 1)
    Error("Invalid number of information channels!");
  if (version == 2)
    return KeyList(&target, false, scale);
  return Keys(&target, 1, 1, Scaled, scale);
}

void loadlws_c::Motion(track_c &placement, int32_t kept, const void *owner) {
  channel_envelopes.clear();
  if (version >= 3)
    return ChannelBlocks(placement, kept, owner);
  Word(); // the motion's name
  if (version == 2)
    return ChannelLists(placement, kept, owner);
  if (Integer() != motion_channels)
    Error("Invalid number of information channels!");
  Drive(owner, Keys(placement.Channels(), motion_channels, kept, MotionChannel, 1.0f));
}

void loadlws_c::ChannelLists(track_c &placement, int32_t kept, const void *owner) {
  const int32_t count = Integer();
  if (count < 1)
    Error("Invalid number of information channels!");
  for (int32_t channel = 0; channel < count; channel++) {
    float *output = channel < kept ? placement.Channels() + channel : nullptr;
    envelope_c *envelope = KeyList(output, channel >= 3 && channel < 6, 1.0f);
    Drive(owner, envelope);
    channel_envelopes.push_back(envelope);
  }
}

void loadlws_c::ChannelBlocks(track_c &placement, int32_t kept, const void *owner) {
  std::string_view word = Word();
  if (word != "NumChannels")
    word = Word(); // a motion's name
  if (word != "NumChannels")
    Error("Invalid number of information channels!");
  const int32_t count = Integer();
  if (count < 1)
    Error("Invalid number of information channels!");
  for (int32_t index = 0; index < count; index++) {
    if (Word() != "Channel")
      Error("Invalid number of information channels!");
    const int32_t channel = Integer();
    float *output = channel >= 0 && channel < kept ? placement.Channels() + channel : nullptr;
    Drive(owner, EnvelopeBlock(output, 1.0f));
  }
}

envelope_c *loadlws_c::KeyList(float *output, bool in_degrees, float scale) {
  const int32_t count = KeyCount(list_key_words);
  std::unique_ptr<envelope_c> envelope(output && count > 1 ? new envelope_c(count, output, 1)
                                                           : nullptr);
  for (int32_t index = 0; index < count; index++) {
    float value = Number() * scale;
    if (in_degrees)
      value = DegreesToRadians(value);
    const double frame = SecondsAsFrame();
    Integer(); // the span type: the keys of this version are Kochanek-Bartels keys
    const float tension = Number(), continuity = Number(), bias = Number();
    if (output && count == 1)
      *output = value;
    if (!envelope)
      continue;
    key_c &key = envelope->Key(index);
    key.values[0] = value;
    key.frame = frame;
    key.tension = tension;
    key.continuity = continuity;
    key.bias = bias;
  }
  return envelope ? Start(std::move(envelope), BEHAVIOUR_CONSTANT, BEHAVIOUR_CONSTANT) : nullptr;
}

envelope_c *loadlws_c::EnvelopeBlock(float *output, float scale) {
  if (Word() != "{" || Word() != "Envelope")
    Error("Invalid number of information channels!");
  const int32_t count = KeyCount(block_key_words);
  std::unique_ptr<envelope_c> envelope(output && count > 1 ? new envelope_c(count, output, 1)
                                                           : nullptr);
  for (int32_t index = 0; index < count; index++) {
    if (Word() != "Key")
      Error("Invalid number of keyframes!");
    const float value = Number() * scale;
    const double frame = SecondsAsFrame();
    const int32_t shape = Integer();
    float p[6];
    for (float &parameter : p)
      parameter = Number();
    if (output && count == 1)
      *output = value;
    if (!envelope)
      continue;
    key_c &key = envelope->Key(index);
    key.values[0] = value;
    key.frame = frame;
    key.shape = shape >= SPAN_TCB && shape <= SPAN_BEZIER2 ? uint8_t(shape) : uint8_t(SPAN_TCB);
    key.tension = p[0];
    key.continuity = p[1];
    key.bias = p[2];
    const float fps = float(frames_per_second);
    if (key.shape == SPAN_BEZIER2) {
      // Handles: arriving time and value, leaving time and value, the times in seconds.
      key.params[0] = p[0] * fps;
      key.params[1] = p[1] * scale;
      key.params[2] = p[2] * fps;
      key.params[3] = p[3] * scale;
    } else {
      // Hermite and Bezier tangents: arriving, leaving.
      key.params[0] = p[3] * scale;
      key.params[1] = p[4] * scale;
    }
  }
  if (Word() != "Behaviors")
    Error("Unable to determine end behavior!");
  const int32_t pre = Integer();
  const int32_t post = Integer();
  // The rest of the block up to its closing brace, with any blocks inside it.
  for (int32_t depth = 1; depth > 0;) {
    const std::string_view word = Word();
    if (word == "}")
      depth--;
    else if (word.front() == '{')
      depth++;
  }
  return envelope ? Start(std::move(envelope), pre, post) : nullptr;
}

envelope_c *loadlws_c::Start(std::unique_ptr<envelope_c> envelope, int32_t pre, int32_t post) {
  envelope->SetBehaviours(Behaviour(pre), Behaviour(post));
  envelope->ApplyFirstKey();
  clock->AddFunction(envelope.get());
  return envelope.release();
}

int32_t loadlws_c::KeyCount(int32_t words_per_key) {
  const int32_t count = Integer();
  if (count < 1)
    Error("Invalid number of keyframes!");
  // Every word takes at least one character and a separator: a count whose keys the rest of the
  // file cannot hold ends here, before room is made for them.
  const size_t word_count = size_t(count) * size_t(words_per_key);
  if (word_count > (words.Left() + 1) / 2)
    Error(end_of_file);
  return count;
}

timefunc_c *loadlws_c::Keys(float *output, int32_t read_channels, int32_t kept,
                            float (*convert)(int32_t, float), float scale) {
  const int32_t count = KeyCount(read_channels + key_words);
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

loadlws_c::item_record_c *loadlws_c::CurrentItem() {
  return current_item < 0 ? nullptr : &items[size_t(current_item)];
}

object_c *loadlws_c::CurrentObject() const {
  return current_object < 0 ? nullptr : objects[size_t(current_object)].object.get();
}

loadlws_c::light_record_c *loadlws_c::CurrentLightRecord() {
  return current_light < 0 ? nullptr : &lights[size_t(current_light)];
}

light_c *loadlws_c::CurrentLight() {
  light_record_c *record = CurrentLightRecord();
  return record ? record->light.get() : nullptr;
}

flare_c *loadlws_c::CurrentFlare() {
  light_record_c *record = CurrentLightRecord();
  return record ? record->flare.get() : nullptr;
}

flare_params_c *loadlws_c::CurrentFlareParams() {
  light_record_c *record = CurrentLightRecord();
  return record ? record->flare_params.get() : nullptr;
}

camera_c *loadlws_c::CurrentCamera() const {
  return cameras.empty() ? nullptr : cameras.back().get();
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

struct loadlws_c::keyword_c {
  const char *name;
  void (*handle)(loadlws_c &loader);
};

// Keywords match exactly, in their letter case. Keywords of an item kind act on the item of that
// kind read last, and read nothing more when there is none (their values are then skipped as
// words that are no keyword).
const loadlws_c::keyword_c loadlws_c::keywords[] = {
    // The clock.
    {"FirstFrame", [](loadlws_c &l) { l.clock->first_frame = l.Integer(); }},
    {"LastFrame", [](loadlws_c &l) { l.clock->last_frame = l.Integer(); }},
    {"FrameStep", [](loadlws_c &l) { l.clock->rate = float(l.Integer()); }},
    {"PreviewFirstFrame", [](loadlws_c &l) { l.clock->first_frame = l.Integer(); }},
    {"PreviewLastFrame", [](loadlws_c &l) { l.clock->last_frame = l.Integer(); }},
    {"PreviewFrameStep", [](loadlws_c &l) { l.clock->rate = float(l.Integer()); }},
    {"FramesPerSecond",
     [](loadlws_c &l) {
       const float rate = l.Number();
       l.frames_per_second = rate;
       l.clock->rate *= rate;
     }},

    // Objects.
    {"LoadObject",
     [](loadlws_c &l) {
       const std::string name = l.FileName();
       l.AddObject(std::unique_ptr<object_c>(OpenItem(name.c_str(), l.renderer)));
     }},
    {"LoadObjectLayer", [](loadlws_c &l) { l.LoadObjectLayer(); }},
    {"AddNullObject",
     [](loadlws_c &l) { l.AddObject(std::unique_ptr<object_c>(new object_c(l.Name().c_str()))); }},
    {"ObjectMotion",
     [](loadlws_c &l) {
       if (object_c *object = l.CurrentObject())
         l.Motion(*object, motion_channels, nullptr);
     }},
    {"Pre/PostBehavior",
     [](loadlws_c &l) {
       // A pre and a post behaviour for each channel of the version-2 motion just read.
       const std::vector<envelope_c *> envelopes = std::move(l.channel_envelopes);
       l.channel_envelopes.clear();
       for (envelope_c *envelope : envelopes) {
         const int32_t pre = l.Integer();
         const int32_t post = l.Integer();
         if (envelope)
           envelope->SetBehaviours(Behaviour(pre), Behaviour(post));
       }
     }},
    {"PivotPoint",
     [](loadlws_c &l) {
       if (object_c *object = l.CurrentObject()) {
         vec3_c pivot;
         pivot.x = l.Number();
         pivot.y = l.Number();
         pivot.z = l.Number();
         object->SetPivot(pivot);
       }
     }},
    {"PathAlignment",
     [](loadlws_c &l) {
       if (l.Integer() != 0 && l.CurrentItem())
         l.CurrentItem()->placement->look_ahead = 1;
     }},
    {"LookAheadFrames",
     [](loadlws_c &l) {
       if (item_record_c *item = l.CurrentItem(); item && item->placement->look_ahead != 0)
         item->placement->look_ahead = l.Integer();
     }},
    {"ParentObject",
     [](loadlws_c &l) {
       if (item_record_c *item = l.CurrentItem())
         item->parent = ObjectId(l.Integer());
     }},
    {"TargetObject",
     [](loadlws_c &l) {
       if (item_record_c *item = l.CurrentItem())
         item->target = ObjectId(l.Integer());
     }},
    {"ParentItem",
     [](loadlws_c &l) {
       if (item_record_c *item = l.CurrentItem())
         item->parent = ItemId(l.Word());
     }},
    {"TargetItem",
     [](loadlws_c &l) {
       if (item_record_c *item = l.CurrentItem())
         item->target = ItemId(l.Word());
     }},
    {"Metamorph",
     [](loadlws_c &l) {
       if (object_c *object = l.CurrentObject())
         l.Value(object->morph_amount, 1.0f);
     }},
    {"MorphTarget",
     [](loadlws_c &l) {
       if (l.CurrentObject())
         l.objects[size_t(l.current_object)].morph_target = l.Integer();
     }},
    {"ObjDissolve",
     [](loadlws_c &l) {
       if (object_c *object = l.CurrentObject())
         l.Value(object->dissolve, 1.0f);
     }},
    {"UnaffectedByFog",
     [](loadlws_c &l) {
       if (l.Integer() != 0 && l.CurrentObject())
         l.CurrentObject()->SetItemFlag(object_c::ITEM_FOG, false);
     }},
    {"UnseenByCamera",
     [](loadlws_c &l) {
       if (l.Integer() != 0 && l.CurrentObject())
         l.CurrentObject()->SetItemFlag(object_c::ITEM_VISIBLE, false);
     }},
    {"ShadowOptions",
     [](loadlws_c &l) {
       if (object_c *object = l.CurrentObject())
         object->SetItemFlag(uint16_t((l.Integer() & 7) << 3), true);
     }},
    {"AddBone", [](loadlws_c &l) { l.current_item = -1; }},

    // The scene's light.
    {"AmbientColor", [](loadlws_c &l) { l.Color(&l.scene.ambient_color.x); }},
    {"AmbIntensity", [](loadlws_c &l) { l.Value(l.scene.ambient_intensity, 1.0f); }},
    {"GlobalFlareIntensity", [](loadlws_c &l) { l.Value(l.scene.flare_intensity, 1.0f); }},
    {"EnableLensFlare",
     [](loadlws_c &l) {
       if (l.Integer() == 0)
         l.scene.SetItemFlag(scene_c::SCENE_LENS_FLARES, false);
     }},

    // Lights.
    {"AddLight",
     [](loadlws_c &l) {
       l.current_item = -1;
       l.current_light = -1;
     }},
    {"LightName",
     [](loadlws_c &l) {
       std::unique_ptr<light_c> made(new light_c(l.Name().c_str()));
       l.AddItem(*made);
       l.current_light = int32_t(l.lights.size());
       l.lights.emplace_back();
       l.lights.back().light = std::move(made);
     }},
    {"LightMotion",
     [](loadlws_c &l) {
       if (light_c *light = l.CurrentLight())
         l.Motion(*light, 6, nullptr);
     }},
    {"LightColor",
     [](loadlws_c &l) {
       if (light_c *light = l.CurrentLight())
         l.Color(&light->color.x);
     }},
    {"LgtIntensity",
     [](loadlws_c &l) {
       if (light_c *light = l.CurrentLight())
         l.Value(light->intensity, 1.0f);
     }},
    {"NoDiffuse",
     [](loadlws_c &l) {
       if (l.Integer() != 0 && l.CurrentLight())
         l.CurrentLight()->flags &= ~int32_t(light_c::LIGHT_DIFFUSE);
     }},
    {"NoSpecular",
     [](loadlws_c &l) {
       if (l.Integer() != 0 && l.CurrentLight())
         l.CurrentLight()->flags &= ~int32_t(light_c::LIGHT_SPECULAR);
     }},
    {"LightType",
     [](loadlws_c &l) {
       if (light_c *light = l.CurrentLight())
         l.LightType(*light);
     }},
    {"LightFalloff",
     [](loadlws_c &l) {
       if (l.Integer() != 0 && l.CurrentLight())
         l.CurrentLight()->flags |= light_c::LIGHT_FALLOFF;
     }},
    {"LightRange",
     [](loadlws_c &l) {
       if (light_c *light = l.CurrentLight(); light && (light->flags & light_c::LIGHT_FALLOFF))
         l.Value(light->range, 1.0f);
     }},
    {"ConeAngle",
     [](loadlws_c &l) {
       if (light_c *light = l.CurrentLight())
         l.Value(light->cone_angle, degree_scale);
     }},
    {"ShadowType",
     [](loadlws_c &l) {
       if (l.Integer() != 0 && l.CurrentLight())
         l.CurrentLight()->flags |= light_c::LIGHT_SHADOW;
     }},

    // Lens flares of lights.
    {"LensFlare",
     [](loadlws_c &l) {
       if (l.Integer() != 0 && l.CurrentLight())
         l.AddFlare(*l.CurrentLightRecord());
     }},
    {"FlareIntensity",
     [](loadlws_c &l) {
       if (flare_c *flare = l.CurrentFlare())
         l.Drive(flare, l.Value(flare->intensity, 1.0f));
     }},
    {"FlareNominalDistance",
     [](loadlws_c &l) {
       if (flare_c *flare = l.CurrentFlare())
         flare->nominal_distance = l.Number();
     }},
    {"FlareDissolve",
     [](loadlws_c &l) {
       if (flare_c *flare = l.CurrentFlare())
         l.Drive(flare, l.Value(flare->dissolve, 1.0f));
     }},
    {"LensFlareFade",
     [](loadlws_c &l) {
       if (flare_c *flare = l.CurrentFlare()) {
         const int32_t fade = l.Integer();
         if (fade & 0x02)
           flare->SetItemFlag(flare_c::FLARE_FADE_WITH_DISTANCE, true);
         if (fade & 0x08)
           flare->SetItemFlag(flare_c::FLARE_FADE_BEHIND_OBJECTS, true);
         if (fade & 0x10)
           flare->SetItemFlag(flare_c::FLARE_FADE_IN_FOG, true);
       }
     }},
    {"LensFlareOptions",
     [](loadlws_c &l) {
       if (l.CurrentFlareParams() && l.CurrentFlare())
         l.FlareOptions(*l.CurrentLightRecord(), l.Integer());
     }},
    {"FlareRingColor",
     [](loadlws_c &l) {
       if (flare_params_c *params = l.CurrentFlareParams()) {
         uint32_t rgb[3];
         for (uint32_t &byte : rgb)
           byte = l.version >= 3 ? ColorByte(l.Number()) : uint32_t(l.Integer()) & 0xFF;
         params->ring_color = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
       }
     }},
    {"FlareRingSize",
     [](loadlws_c &l) {
       if (flare_params_c *params = l.CurrentFlareParams())
         params->ring_size = l.Number();
     }},
    {"FlareDistortFactor",
     [](loadlws_c &l) {
       if (flare_c *flare = l.CurrentFlare(); flare && l.CurrentLightRecord()->distortion)
         flare->distortion_factor = l.Number();
     }},
    {"FlareStarFilter",
     [](loadlws_c &l) {
       if (flare_params_c *params = l.CurrentFlareParams()) {
         const int32_t filter = l.Integer();
         params->star_count = flare_params_c::BoundStreakCount(double(filter) + (filter & 1));
         params->second_star_count =
             (filter & 1) ? 0 : flare_params_c::BoundStreakCount(double(filter));
       }
     }},
    {"FlareRotationAngle",
     [](loadlws_c &l) {
       if (flare_c *flare = l.CurrentFlare())
         l.Drive(flare, l.Value(flare->rotation, 1.0f));
     }},
    {"FlareRandStreakInt",
     [](loadlws_c &l) {
       if (flare_params_c *params = l.CurrentFlareParams())
         params->streak_intensity = l.Number();
     }},
    {"FlareRandStreakDens",
     [](loadlws_c &l) {
       if (flare_params_c *params = l.CurrentFlareParams())
         params->streak_count = flare_params_c::BoundStreakCount(l.Number());
     }},
    {"FlareRandStreakSharp",
     [](loadlws_c &l) {
       if (flare_params_c *params = l.CurrentFlareParams())
         params->streak_width = 0.1f / l.Number();
     }},

    // The camera.
    {"ShowCamera",
     [](loadlws_c &l) {
       l.Integer();
       l.Integer();
       if (camera_c *camera = l.CurrentCamera())
         l.Drop(camera); // only the last camera joins the scene
       l.cameras.emplace_back(new camera_c(l.file.GetPath()));
       l.AddItem(*l.cameras.back());
     }},
    {"CameraMotion",
     [](loadlws_c &l) {
       if (camera_c *camera = l.CurrentCamera())
         l.Motion(*camera, 6, camera);
     }},
    {"ZoomFactor",
     [](loadlws_c &l) {
       if (camera_c *camera = l.CurrentCamera())
         l.Drive(camera, l.Value(camera->zoom, 1.0f));
     }},
    {"MotionBlur",
     [](loadlws_c &l) {
       if ((l.Integer() & 0x02) && l.CurrentCamera())
         l.CurrentCamera()->flags |= camera_c::CAMERA_MOTION_BLUR;
     }},
    {"BlurLength",
     [](loadlws_c &l) {
       if (camera_c *camera = l.CurrentCamera();
           camera && (camera->flags & camera_c::CAMERA_MOTION_BLUR))
         l.Drive(camera, l.Value(camera->blur_length, 1.0f));
     }},

    // Backdrop and fog.
    {"BackdropColor", [](loadlws_c &l) { l.Color(&l.scene.backdrop_color.x); }},
    {"FogType",
     [](loadlws_c &l) {
       const int32_t type = l.Integer();
       if (type == 0)
         l.scene.RemoveFog();
       else
         l.scene.SetFog(type == 1 ? 0x07 : type == 2 ? 0x06 : type == 3 ? 0x04 : 0);
     }},
    {"FogMinDist",
     [](loadlws_c &l) {
       if (fog_c *fog = l.scene.GetFog())
         l.Value(fog->min_distance, 1.0f);
     }},
    {"FogMaxDist",
     [](loadlws_c &l) {
       if (fog_c *fog = l.scene.GetFog())
         l.Value(fog->max_distance, 1.0f);
     }},
    {"FogMinAmount",
     [](loadlws_c &l) {
       if (fog_c *fog = l.scene.GetFog())
         l.Value(fog->min_amount, 1.0f);
     }},
    {"FogMaxAmount",
     [](loadlws_c &l) {
       if (fog_c *fog = l.scene.GetFog())
         l.Value(fog->max_amount, 1.0f);
     }},
    {"FogColor",
     [](loadlws_c &l) {
       if (fog_c *fog = l.scene.GetFog())
         l.Color(&fog->color.x);
     }},
    {"BackdropFog",
     [](loadlws_c &l) {
       if (fog_c *fog = l.scene.GetFog(); l.Integer() != 0 && fog)
         fog->color = l.scene.backdrop_color;
     }},
};

// Keywords of later versions that mean what a version-1 keyword means.
const std::pair<std::string_view, std::string_view> renamed_keywords[] = {
    {"AmbientIntensity", "AmbIntensity"}, {"LightIntensity", "LgtIntensity"},
    {"LightConeAngle", "ConeAngle"},      {"LightFalloffType", "LightFalloff"},
    {"FogMinDistance", "FogMinDist"},     {"FogMaxDistance", "FogMaxDist"},
    {"PivotPosition", "PivotPoint"},
};

void loadlws_c::Keyword(std::string_view word) {
  for (const auto &[later, first] : renamed_keywords)
    if (word == later)
      word = first;
  const auto *entry =
      std::find_if(std::begin(keywords), std::end(keywords),
                   [&](const keyword_c &candidate) { return word == candidate.name; });
  if (entry != std::end(keywords))
    entry->handle(*this);
}

void loadlws_c::LightType(light_c &light) {
  const int32_t types[] = {light_c::LIGHT_DISTANT, light_c::LIGHT_POINT, light_c::LIGHT_SPOT};
  int32_t type = Integer();
  // Linear and area lights of later versions shine as point lights.
  if (version >= 3 && (type == 3 || type == 4))
    type = 1;
  if (type < 0 || type > 2)
    Error(light.GetName(), "Unsupported light type!");
  light.flags = (light.flags &
                 ~int32_t(light_c::LIGHT_DISTANT | light_c::LIGHT_POINT | light_c::LIGHT_SPOT)) |
                types[type];
}

void loadlws_c::AddFlare(light_record_c &record) {
  record.flare_params.reset(new flare_params_c);
  record.flare_params->color = record.light->color.GetColor();
  Drop(record.flare.get());
  record.flare.reset(new flare_c(record.light->GetName()));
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
  if (owner && envelope)
    driven.emplace_back(owner, envelope);
}

void loadlws_c::Drop(const void *owner) {
  for (auto &[driven_owner, envelope] : driven)
    if (driven_owner == owner && envelope) {
      clock->RemoveFunction(envelope);
      delete envelope;
      envelope = nullptr;
      channel_envelopes.clear(); // a "Pre/PostBehavior" after this reaches none of them
    }
}

void loadlws_c::LoadObjectLayer() {
  Integer(); // the layer
  const std::string name = FileName();
  // The object file is opened whole by its first layer; its further layers become null objects
  // that keep their places in the hierarchy.
  const bool opened =
      std::find(layered_files.begin(), layered_files.end(), name) != layered_files.end();
  if (opened) {
    AddObject(std::unique_ptr<object_c>(new object_c(name.c_str())));
    return;
  }
  layered_files.push_back(name);
  AddObject(std::unique_ptr<object_c>(OpenItem(name.c_str(), renderer)));
}

uint32_t loadlws_c::ObjectId(int32_t number) {
  if (number == 0)
    return 0;
  if (number < 1 || number > int32_t(item_number_mask) + 1)
    return UINT32_MAX; // no object has it
  return (uint32_t(object_kind) << 28) | uint32_t(number - 1);
}

uint32_t loadlws_c::ItemId(std::string_view word) {
  return uint32_t(std::strtoul(std::string(word).c_str(), nullptr, 16));
}

transformation_c *loadlws_c::FindItem(uint32_t id) const {
  const uint32_t kind = id >> 28;
  const size_t number = id & item_number_mask;
  if (kind == object_kind && number < objects.size())
    return objects[number].object.get();
  if (kind == light_kind && number < lights.size())
    return lights[number].light.get();
  if (kind == camera_kind || kind == bone_kind) {
    Warning(module, file.GetPath(), "Only objects and lights are parents or targets!");
    return nullptr;
  }
  FatalError(module, nullptr, "Cannot find object!");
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
      item.placement->parent = FindItem(item.parent);
    if (item.target != 0)
      item.placement->target = FindItem(item.target);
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
