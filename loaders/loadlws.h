#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "loaders/lws_words.h"

class camera_c;
class flare_c;
class flare_params_c;
class frame_clock_c;
class ifsfile_c;
class light_c;
class object_c;
class renderer_c;
class scene_c;
class envelope_c;
class timefunc_c;
class track_c;
class transformation_c;

// A LightWave scene file (the word "LWSC", versions 1 to 5) loaded into a scene: objects opened
// by their contents, null objects, lights with their lens flares, one camera, ambient light,
// backdrop and fog. Every animated value becomes an envelope on one frame clock made for the
// file, which joins the scene when it drives anything. The file is a stream of words separated
// by white space; words that are no keyword are skipped, so unsupported keywords and their
// values pass without effect. Parent, target and morph target numbers count the file's objects
// from 1 (version 3 and later name parents and targets by item ids) and are linked once the
// whole file is read. Errors are fatal with module "K7R" and the file's name as item.
//
// Versions differ in their motions and envelopes: version 1 keeps all channels of a key on one
// line at a frame; version 2 lists each channel's keys (value, seconds, span type, tension,
// continuity, bias) and a "Pre/PostBehavior" line; versions 3 to 5 write each channel as an
// "{ Envelope" block of LightWave 6 keys (value, seconds, span type, six parameters) with its
// pre and post behaviours. Key times in seconds become frames of the file's FramesPerSecond.
class loadlws_c : public error_c {
public:
  // The first word of the file is exactly "LWSC".
  static bool check_header(const ifsfile_c &file);
  // The object files that "LoadObject" and "LoadObjectLayer" name, in file order, read as Load
  // reads them (for the tools that follow a scene's references without loading it), each with
  // the line (from 1) that names it.
  struct object_file_c {
    std::string name;
    int32_t line;
  };
  static std::vector<object_file_c> ObjectFiles(const ifsfile_c &file);
  // Loads the file into the scene. Without a renderer, lens flares get no picture and are left
  // out of the scene.
  static void Load(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer);

  loadlws_c(const ifsfile_c &file, scene_c &scene, renderer_c *renderer);
  ~loadlws_c() override;

private:
  struct item_record_c;
  struct object_record_c;
  struct light_record_c;
  struct keyword_c;
  static const keyword_c keywords[];

  void Load();
  void Keyword(std::string_view word);
  void Link();

  // The words of the file. A value that the file ends inside is "Unexpected end of file!".
  std::string_view Word();
  int32_t Integer();
  float Number();
  // Three integers: the low bytes of red, green and blue, scaled to 0..1.
  void Color(float *rgb);
  // A number times the scale, or an envelope block of one channel driving the target; returns
  // the envelope made, if any.
  timefunc_c *Value(float &target, float scale);
  // A motion block whose first kept channels drive the placement; every envelope made is noted
  // as the owner's (see Drive).
  void Motion(track_c &placement, int32_t kept, const void *owner);
  // The channels of a version-2 motion (after its name) and of a version-3 one.
  void ChannelLists(track_c &placement, int32_t kept, const void *owner);
  void ChannelBlocks(track_c &placement, int32_t kept, const void *owner);
  // A version-2 channel's key count and keys into output (null: read and dropped), or a
  // version-3 "{ Envelope" block; the channel's angles are in degrees when in_degrees. Returns
  // the envelope made for two keys or more.
  envelope_c *KeyList(float *output, bool in_degrees, float scale);
  envelope_c *EnvelopeBlock(float *output, float scale);
  // Hands a filled envelope of LightWave 6 keys to the clock.
  envelope_c *Start(std::unique_ptr<envelope_c> envelope, int32_t pre, int32_t post);
  // The keys of an envelope block whose count was just read: read_channels numbers per key
  // (converted by convert), the first kept of which drive output; one key stores its values.
  timefunc_c *Keys(float *output, int32_t read_channels, int32_t kept,
                   float (*convert)(int32_t, float), float scale);
  // A key count of at least 1 whose keys of words_per_key words the rest of the file can hold.
  int32_t KeyCount(int32_t words_per_key);
  // A key time in seconds as a frame of the file.
  double SecondsAsFrame();

  // "LensFlareOptions": which parts of the picture are drawn, the glow colour, glowing behind
  // objects and the distortion switch.
  void FlareOptions(light_record_c &record, int32_t options);
  // "LightType": distant, point or spot; another number is "Unsupported light type!".
  void LightType(light_c &light);
  // "LensFlare": a new flare for the light, replacing one it had.
  void AddFlare(light_record_c &record);
  // The items that keywords of their kind act on: the last one read, or null.
  item_record_c *CurrentItem();
  object_c *CurrentObject() const;
  light_record_c *CurrentLightRecord();
  light_c *CurrentLight();
  flare_c *CurrentFlare();
  flare_params_c *CurrentFlareParams();
  camera_c *CurrentCamera() const;
  void AddItem(track_c &placement);
  void AddObject(std::unique_ptr<object_c> object);
  // "LoadObjectLayer": the layer, an item id on later versions, the file.
  void LoadObjectLayer();
  // The name of a file or an item: one word in version 1, the rest of the line later, without
  // the item id (eight hex digits) that later versions put before it; empty at the end of the
  // text, which Name reports.
  std::string Name();
  static std::string ReadName(lws_words_c &words, int32_t version);
  // The name of an object file: version 3 and later separate folders by forward slashes, the
  // engine by backslashes.
  std::string FileName();
  static std::string AsFileName(std::string name, int32_t version);
  object_c *FindObject(int32_t number) const;
  // An item id: the item kind in its top hex digit (1 object, 2 light, 3 camera, 4 bone), the
  // item's number from 0 below it. Objects and lights; null for the rest, which the engine does
  // not parent to.
  transformation_c *FindItem(uint32_t id) const;
  static uint32_t ObjectId(int32_t number); // a version-1 object number; 0 stays none
  static uint32_t ItemId(std::string_view word);
  // Envelopes that drive a flare or a camera, which may be replaced before the end of the file:
  // Drive notes the envelope (if any) of the owner, Drop takes the owner's envelopes off the
  // clock and deletes them.
  void Drive(const void *owner, timefunc_c *envelope);
  void Drop(const void *owner);

  const ifsfile_c &file;
  scene_c &scene;
  renderer_c *renderer;
  lws_words_c words;
  std::unique_ptr<frame_clock_c> clock;
  int32_t version = 1;
  double frames_per_second = 30.0;
  std::vector<envelope_c *> channel_envelopes; // of the last version-2 motion, by channel
  std::vector<std::string> layered_files;      // opened by "LoadObjectLayer"
  std::vector<item_record_c> items;
  std::vector<object_record_c> objects;
  std::vector<light_record_c> lights;
  std::vector<std::unique_ptr<camera_c>> cameras;            // the last one joins the scene
  int32_t current_item = -1;                                 // an index of items, or none
  int32_t current_object = -1;                               // an index of objects, or none
  int32_t current_light = -1;                                // an index of lights, or none
  std::vector<std::pair<const void *, timefunc_c *>> driven; // see Drive
};
